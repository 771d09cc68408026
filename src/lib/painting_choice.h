#pragma once
// Whether the web view paints on the GPU or on the CPU. WebKit paints its layers with Skia on GL
// by default; on a software rasteriser (no GPU driver, a virtual machine, a virtual X server) that
// GL is Mesa's own CPU code, slower than Skia's CPU painting, and its painting threads have ended
// the web process on large pages: the window goes blank and the page's unsaved work with it.
#include <string_view>

namespace nimbrel {

enum class Painting { Gpu, Cpu };

// What the display's EGL told about the GL that the web view would paint with.
struct DisplayGl {
  bool usable = false;           // EGL could be initialised on the display
  bool software_device = false;  // the display's device is marked as a software one
  std::string_view driver;       // the driver's name, empty where EGL does not tell it
};

Painting painting_for(const DisplayGl& gl);

}  // namespace nimbrel
