#include "commands/sprites/sprite_workspace.h"

namespace nimbrel {

void setup_sprite_workspace(const std::filesystem::path&) {}
void release_sprite_workspace() {}
const SpriteWorkspace* sprite_workspace() { return nullptr; }

}  // namespace nimbrel
