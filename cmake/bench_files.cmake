# Project files and sealing against zip, unzip and bare libsodium (bench/files/run.sh prints both).
add_executable(bench_files ${CMAKE_SOURCE_DIR}/bench/files/files_bench.cpp)
target_link_libraries(bench_files PRIVATE nimbrel_core)
target_include_directories(bench_files PRIVATE ${CMAKE_SOURCE_DIR}/bench)
