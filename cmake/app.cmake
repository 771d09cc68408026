# The program: the core, the desktop shell layer over GTK 3 + WebKitGTK 4.1, and main.
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
# Asked at start whether the display's GL is a software rasteriser.
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
file(GLOB NIMBREL_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)
add_executable(nimbrel-app ${CMAKE_SOURCE_DIR}/src/main.cpp ${NIMBREL_PLATFORM_SOURCES})
target_compile_options(nimbrel-app PRIVATE -Wall -Wextra)
target_link_libraries(nimbrel-app PRIVATE nimbrel_core nimbrel_assets PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::EGL PkgConfig::BROTLI)
if(NIMBREL_TEST_BUILD)
  target_compile_definitions(nimbrel-app PRIVATE NIMBREL_TEST_BUILD=1)
endif()
