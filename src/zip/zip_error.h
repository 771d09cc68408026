#pragma once
#include <string>
#include <system_error>

#include "lib/result.h"

namespace nimbrel {

// Why a project archive could not be written or read. A failure to move the file's bytes carries
// a system error (io_error when the file ended early or its entry lies about itself); a file
// that is no readable ZIP archive (no end record, a damaged directory, an unreadable entry)
// carries none.
inline Failure zip_io_failure(std::string cause) {
  return Failure{{}, std::move(cause), std::make_error_code(std::errc::io_error)};
}
inline Failure zip_archive_failure(std::string cause) { return failure_because(std::move(cause)); }
inline bool is_io_failure(const Failure& failure) { return static_cast<bool>(failure.code); }

}  // namespace nimbrel
