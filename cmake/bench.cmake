# Benchmarks; built on request, never run by the test suites.
# The shell's peers: a minimal GTK + WebKitGTK program and the start-up probe that times both.
pkg_check_modules(BENCH_X11 REQUIRED IMPORTED_TARGET x11)
add_executable(bench_minimal_webview ${CMAKE_SOURCE_DIR}/bench/shell/minimal_webview.c)
target_link_libraries(bench_minimal_webview PRIVATE PkgConfig::GTK PkgConfig::WEBKIT)
add_executable(bench_startup_probe ${CMAKE_SOURCE_DIR}/bench/shell/startup_probe.c)
target_link_libraries(bench_startup_probe PRIVATE PkgConfig::BENCH_X11)
add_executable(bench_dispatch_cost ${CMAKE_SOURCE_DIR}/bench/shell/dispatch_cost.cpp)
target_link_libraries(bench_dispatch_cost PRIVATE nimbrel_core)
