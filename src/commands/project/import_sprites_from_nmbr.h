#pragma once
#include <string>
#include <vector>

#include "lib/command_args.h"
#include "lib/command_reply.h"

namespace nimbrel {

// Copies sprites out of another project file into the working folder, each under its new id, in
// list order. A source sprite that is missing or does not unseal arrives as a placeholder, so
// every destination exists afterwards. Destinations above the pool ceiling refuse the whole
// call before anything is written. Copies made before a later failure stay.
CommandReply import_sprites_from_nmbr(const std::string& src_nmbr_path, const std::vector<SpriteCopy>& mappings);

}  // namespace nimbrel
