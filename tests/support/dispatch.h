#pragma once
// Calls a program command the way the page does (by name, with its arguments' JSON text) and
// captures the one reply it must get.
#include <gtest/gtest.h>

#include <string_view>

#include "commands/command_table.h"

namespace test_support {

inline nimbrel::CommandReply dispatch(std::string_view name, std::string_view args_json, bool bytes_payload = false) {
  nimbrel::CommandReply reply;
  int replies = 0;
  const bool known = nimbrel::dispatch_command({name, args_json, bytes_payload}, [&](const nimbrel::CommandReply& r) {
    reply = r;
    ++replies;
  });
  EXPECT_TRUE(known) << name;
  EXPECT_EQ(replies, 1) << name << " must answer exactly once";
  return reply;
}

}  // namespace test_support
