#pragma once
#include <string>
#include <string_view>
#include <system_error>

#include "lib/result.h"

namespace nimbrel {

// Writes "[nmbr] {message} ({cause})" to standard error and returns the message, for use as the
// command's error text. The cause never reaches the page.
std::string log_error(std::string_view message, std::string_view cause);
std::string log_error(std::string_view message, const std::error_code& cause);
// log_error with the failure's cause.
std::string log_failure(std::string_view message, const Failure& failure);

// Like log_error for an I/O failure, then joins the message to a sentence naming the likely reason.
std::string map_io_error(std::string_view message, const std::error_code& cause);

// The sentence for an I/O failure ("Access was denied.", ...), or empty when none applies.
std::string_view io_error_sentence(const std::error_code& cause);

// Writes one whole diagnostic line to standard error. Never ends the process and never fails
// the caller, even when standard error is closed or a broken pipe.
void write_diagnostic_line(std::string_view line);

}  // namespace nimbrel
