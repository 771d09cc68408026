# Firmware commands against sha512sum and a bare libpng loop (bench/firmware/run.sh prints both).
# The images are signed with the test key, so only a test build verifies them.
if(NIMBREL_TEST_BUILD)
  add_executable(bench_firmware ${CMAKE_SOURCE_DIR}/bench/firmware/firmware_bench.cpp)
  target_link_libraries(bench_firmware PRIVATE nimbrel_core)
  target_include_directories(bench_firmware PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(bench_firmware PRIVATE NIMBREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
