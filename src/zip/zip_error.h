#pragma once
#include <string>
#include <system_error>

namespace nimbrel {

// Why a project archive could not be written or read. An I/O failure carries the system error;
// an archive failure (not a ZIP file, a damaged directory, an unreadable entry) a description.
struct ZipError {
  enum class Kind { io, archive } kind = Kind::archive;
  std::string cause;
  std::error_code code;

  static ZipError io(const std::error_code& ec) { return {Kind::io, ec.message() + " (os error " + std::to_string(ec.value()) + ")", ec}; }
  static ZipError io(std::string cause) { return {Kind::io, std::move(cause), {}}; }
  static ZipError archive(std::string cause) { return {Kind::archive, std::move(cause), {}}; }
};

}  // namespace nimbrel
