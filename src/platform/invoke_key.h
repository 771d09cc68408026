#pragma once
#include <string>

namespace nimbrel::platform {

// 16 bytes from the system random source as 20 characters of Z85 text.
std::string random_invoke_key();

}  // namespace nimbrel::platform
