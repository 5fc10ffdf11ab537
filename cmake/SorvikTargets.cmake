# Shared compile settings and the helpers every source folder uses.

set(SORVIK_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# Only the project's own targets carry these; SQLCipher is built without them.
if(SORVIK_WERROR)
  list(APPEND SORVIK_WARNINGS -Werror)
endif()
# GCC's flow analysis under the sanitizers reports uninitialised reads that are not there (inside
# std::expected's move); the plain build keeps the warning.
if(SORVIK_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND SORVIK_WARNINGS -Wno-maybe-uninitialized)
endif()

if(SORVIK_FUZZ)
  # Coverage for libFuzzer in every library the fuzzers link.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(SORVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# sorvik_library(name [PUBLIC deps...]) builds every non-test .cpp of the current folder.
function(sorvik_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "(_test|_fuzz|_bench)\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${SORVIK_WARNINGS})
  if(ARGN)
    target_link_libraries(${name} ${ARGN})
  endif()
endfunction()

# sorvik_tests(name libs...) builds every *_test.cpp of the current folder into one test binary.
function(sorvik_tests name)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests OR SORVIK_FUZZ)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  target_compile_options(${name}_tests PRIVATE ${SORVIK_WARNINGS})
  target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  # Sanitizer builds of the kill-and-reopen tests take over a minute on a busy machine.
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# sorvik_fuzzers(libs...) builds every *_fuzz.cpp of the current folder as a libFuzzer target.
function(sorvik_fuzzers)
  if(NOT SORVIK_FUZZ)
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  foreach(f ${fuzzers})
    get_filename_component(n ${f} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" base ${n})
    set(n fuzz_${base})
    add_executable(${n} ${f})
    target_compile_options(${n} PRIVATE ${SORVIK_WARNINGS})
    set_target_properties(${n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_link_options(${n} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${n} PRIVATE ${ARGN})
  endforeach()
endfunction()

# Test sources that start the local HTTPS server find its script by this path; __FILE__ would
# not do, since a compiler cache may hand out paths relative to the build folder.
function(sorvik_https_test_server)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_DEFINITIONS
    SORVIK_HTTPS_TEST_SERVER="${CMAKE_SOURCE_DIR}/src/platform/core/https_test_server.py")
endfunction()
