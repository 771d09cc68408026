/*
 * Answers a status request for a firmware image as a JSON reply. An unreadable file is "missing"
 * when it does not exist and "unsigned" otherwise, and an image that fails its check is
 * "unsigned". A genuine image gets the version verdict's status, followed by its info object.
 */
#include "commands/firmware/bin_status.h"

#include <nlohmann/json.hpp>

#include "commands/firmware/bin_file.h"

namespace nimbrel {

namespace {

CommandReply status_only(const char* status) { return CommandReply::json(std::string("{\"status\":\"") + status + "\"}"); }

const char* status_of(VersionVerdict verdict) {
  switch (verdict) {
    case VersionVerdict::bin_too_old: return "binTooOld";
    case VersionVerdict::app_too_old: return "appTooOld";
    case VersionVerdict::usable: break;
  }
  // Reached for usable, and for any value outside the three named verdicts.
  return "ok";
}

}  // namespace

void write_bin_status_info(std::string& out, const BinCheck& check) {
  const auto texts = format_bin_versions(check);
  // The version texts pass through nlohmann::json so they arrive quoted and escaped, while keyId
  // is written as a plain number.
  out += ",\"info\":{\"binVersion\":" + nlohmann::json(texts.bin_version).dump();
  out += ",\"minAppVersion\":" + nlohmann::json(texts.min_app_version).dump();
  out += ",\"keyId\":" + std::to_string(texts.key_id) + "}";
}

CommandReply bin_status(const std::string& path, const std::string& app_version) {
  const auto file = read_bin_file(path);
  if (!file.ok())
    return status_only(file.failure().code == std::errc::no_such_file_or_directory ? "missing" : "unsigned");
  const BinCheck check = check_bin_image(file.value());
  if (!check.ok) return status_only("unsigned");

  std::string out;
  out.reserve(128);
  out += "{\"status\":\"";
  out += status_of(compare_versions(check.bin_version, check.min_app_version, app_version));
  out += '"';
  write_bin_status_info(out, check);
  out += '}';
  return CommandReply::json(std::move(out));
}

}  // namespace nimbrel
