// The web view's painting, chosen before WebKit starts its web process: that process reads the
// choice from the environment it inherits.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <string_view>

#include "lib/painting_choice.h"
#include "platform/shell.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace nimbrel::platform {

namespace {

constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

bool has_extension(const char* list, std::string_view name) {
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    const size_t end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// The EGL display on GDK's own connection, the one WebKit paints for. Left initialised: WebKit
// opens the same display and finds it ready instead of loading the driver a second time.
EGLDisplay egl_display_of(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display))
    return eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display), nullptr);
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display))
    return eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, gdk_wayland_display_get_wl_display(display), nullptr);
#endif
  return EGL_NO_DISPLAY;
}

// Asks the display what it is, without making a GL context: a context on a software rasteriser
// costs a tenth of a second or more of the start.
Painting painting_of(EGLDisplay egl) {
  DisplayGl gl;
  if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) return painting_for(gl);
  gl.usable = true;
  if (has_extension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_EXT_device_query")) {
    const auto display_attrib = reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(eglGetProcAddress("eglQueryDisplayAttribEXT"));
    const auto device_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    EGLAttrib device = 0;
    if (display_attrib && device_string && display_attrib(egl, EGL_DEVICE_EXT, &device))
      gl.software_device =
          has_extension(device_string(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS), "EGL_MESA_device_software");
  }
  if (has_extension(eglQueryString(egl, EGL_EXTENSIONS), "EGL_MESA_query_driver")) {
    const auto driver_name = reinterpret_cast<PFNEGLGETDISPLAYDRIVERNAMEPROC>(eglGetProcAddress("eglGetDisplayDriverName"));
    const char* driver = driver_name ? driver_name(egl) : nullptr;
    gl.driver = driver ? driver : "";
  }
  return painting_for(gl);
}

}  // namespace

void choose_painting(GdkDisplay* display) {
  // A choice the user made, whatever its value, stands.
  if (std::getenv(kCpuPainting)) return;
  if (painting_of(egl_display_of(display)) == Painting::Cpu) ::setenv(kCpuPainting, "1", 0);
}

}  // namespace nimbrel::platform
