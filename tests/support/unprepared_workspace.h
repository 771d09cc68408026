#pragma once
// Runs a test as in a process whose sprite working folder was never prepared, then gives the
// process its folder back.
#include <gtest/gtest.h>

#include <optional>

#include "commands/sprites/sprite_workspace.h"

namespace test_support {

class UnpreparedWorkspace : public ::testing::Test {
 protected:
  void SetUp() override { held_ = nimbrel::exchange_sprite_workspace(std::nullopt); }
  void TearDown() override { nimbrel::exchange_sprite_workspace(std::move(held_)); }

 private:
  std::optional<nimbrel::SpriteWorkspace> held_;
};

}  // namespace test_support
