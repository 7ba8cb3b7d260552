# Helpers shared by the CMake files of src/, tests/ and bench/.

# vexmoor_add_library(name SOURCES... [DEPENDS libs...]): one static library per folder of src/.
function(vexmoor_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# vexmoor_add_test(name lib...): tests/<folder>/<name>.cpp linked with the libraries and gtest_main.
# Like every test of the project it has a timeout, so that a hang fails instead of holding up
# the run.
function(vexmoor_add_test name)
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE VEXMOOR_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${VEXMOOR_TEST_TIMEOUT})
endfunction()

