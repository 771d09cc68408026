# Sprite import and export against libpng alone and `cp -r` (bench/sprites/run.sh prints both).
add_executable(bench_sprites ${CMAKE_SOURCE_DIR}/bench/sprites/sprite_bench.cpp)
target_link_libraries(bench_sprites PRIVATE nimbrel_core)
target_include_directories(bench_sprites PRIVATE ${CMAKE_SOURCE_DIR}/bench)
