#pragma once
#include <string>

#include "commands/firmware/bin_image.h"
#include "lib/command_reply.h"

namespace nimbrel {

// Appends `,"info":{"binVersion":"1.2.0","minAppVersion":"0.1.1","keyId":1}` to a reply being written.
void write_bin_status_info(std::string& out, const BinCheck& check);

// Whether the firmware image at `path` is usable by an editor of version `app_version`:
// `{"status":"ok","info":{...}}`, or "missing", "unsigned", "binTooOld", "appTooOld". Every
// outcome is a status; the command never rejects and logs nothing.
CommandReply bin_status(const std::string& path, const std::string& app_version);

}  // namespace nimbrel
