#include "lib/painting_choice.h"

#include <algorithm>
#include <array>

namespace nimbrel {

namespace {

// Mesa's rasterisers on the CPU (llvmpipe and softpipe), on a display of their own or on a kernel
// display without a GPU.
constexpr std::array<std::string_view, 2> kSoftwareDrivers = {"swrast", "kms_swrast"};

}  // namespace

Painting painting_for(const DisplayGl& gl) {
  // Without a usable GL WebKit has nothing to paint on the GPU with.
  if (!gl.usable || gl.software_device) return Painting::Cpu;
  return std::ranges::find(kSoftwareDrivers, gl.driver) != kSoftwareDrivers.end() ? Painting::Cpu : Painting::Gpu;
}

}  // namespace nimbrel
