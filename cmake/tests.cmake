# One GoogleTest executable per folder under tests/, each registered with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)
file(GLOB NIMBREL_TEST_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${NIMBREL_TEST_DIRS})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    continue()
  endif()
  get_filename_component(name ${dir} NAME)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE nimbrel_core GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE NIMBREL_TEST_DATA_DIR="${dir}/data" NIMBREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Some tests check their results against node scripts: the node found at configure.
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600
    ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${NIMBREL_NODE_DIR}")
endforeach()

# No back-end include runs from a lower level to a higher one.
add_test(NAME Layering.NoIncludeRunsUpward COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh)
