/*
 * Table-driven test of painting_for, which maps what EGL reports about the display (whether EGL is
 * there, whether the device is a software one, the driver name) to painting on the CPU or the GPU.
 * Every row is one display, and its label also names the generated test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "lib/painting_choice.h"

namespace nimbrel {
namespace {

// what labels the row and becomes the test name; gl is the report fed in; expected is the painting
// it must choose.
struct Case {
  std::string what;
  DisplayGl gl;
  Painting expected;
};

// What EGL reports on the machines the program meets: Mesa names its driver and marks its software
// device; other vendors' EGL (NVIDIA's) tells neither.
class PaintingChoice : public testing::TestWithParam<Case> {};

// Runs once for each row of the table below.
TEST_P(PaintingChoice, PaintsOnTheCpuOnlyWithoutAHardwareGl) { EXPECT_EQ(painting_for(GetParam().gl), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Displays, PaintingChoice,
    testing::Values(Case{"llvmpipe on a virtual X server", {true, true, "swrast"}, Painting::Cpu},
                    Case{"llvmpipe on a kernel display without a GPU", {true, false, "kms_swrast"}, Painting::Cpu},
                    Case{"a software device under another driver name", {true, true, "zink"}, Painting::Cpu},
                    Case{"no EGL on the display", {false, false, ""}, Painting::Cpu},
                    Case{"Intel", {true, false, "iris"}, Painting::Gpu},
                    Case{"AMD", {true, false, "radeonsi"}, Painting::Gpu},
                    Case{"a virtual machine's GPU passed through", {true, false, "virtio_gpu"}, Painting::Gpu},
                    Case{"a vendor's EGL that names no driver", {true, false, ""}, Painting::Gpu}),
    [](const auto& info) {
      // gtest takes only letters, digits and '_' in test names, so every other character becomes
      // '_'; "a virtual machine's GPU passed through" becomes
      // "a_virtual_machine_s_GPU_passed_through".
      std::string name;
      for (char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace nimbrel
