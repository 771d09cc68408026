# Project files and sealing against tar and bare libsodium (bench/files/run.sh prints both).
add_executable(bench_files ${CMAKE_SOURCE_DIR}/bench/files/files_bench.cpp)
target_link_libraries(bench_files PRIVATE nimbrel_core)
target_include_directories(bench_files PRIVATE ${CMAKE_SOURCE_DIR}/bench)
# The program's side of the project benchmark as a whole process.
add_executable(bench_project_command ${CMAKE_SOURCE_DIR}/bench/files/project_command.cpp)
target_link_libraries(bench_project_command PRIVATE nimbrel_core)
