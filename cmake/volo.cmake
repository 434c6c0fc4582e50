# Build helpers: every folder's sources are collected by glob so that adding a
# module never needs an edit here.

# volo_library(NAME DIR...): a static library of every .cpp under the folders.
function(volo_library name)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# Environment of every test: off-screen, no sound device; under the
# sanitizers, suppressions for leaks inside system libraries.
set(VOLO_TEST_ENV "SDL_VIDEODRIVER=offscreen;GV_ENV_HEADLESS=1;SDL_AUDIODRIVER=dummy")
if(VOLO_SANITIZE)
  list(APPEND VOLO_TEST_ENV
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1")
endif()

# The generated data tree that the tests running the game share: written
# once per test run by the setup test tools_contentgen_tree into
# build/test-tree, read-only for the tests (a test that writes into it works
# on a copy). A sanitizer build may take it from an uninstrumented generator
# (VOLO_TREE_GENERATOR), which writes the same bytes minutes sooner.
set(VOLO_TREE_GENERATOR "" CACHE FILEPATH "contentgen used to write the tests' shared data tree (default: this build's)")
set(VOLO_TEST_TREE ${CMAKE_BINARY_DIR}/test-tree)
function(volo_test_tree)
  if(VOLO_TREE_GENERATOR)
    set(generator ${VOLO_TREE_GENERATOR})
  else()
    set(generator $<TARGET_FILE:contentgen>)
  endif()
  add_test(NAME tools_contentgen_tree COMMAND ${generator} --force ${VOLO_TEST_TREE})
  set_tests_properties(tools_contentgen_tree PROPERTIES FIXTURES_SETUP data_tree TIMEOUT 1200)
endfunction()

# volo_tests(DIR): tests/a/b/name_test.cpp becomes the CTest test a_b_name.
# A test's fixtures may sit beside it in a folder named data/. The game's
# tests, and any other whose source uses the generated tree, require the
# shared tree.
function(volo_tests dir)
  volo_test_tree()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  file(GLOB_RECURSE helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/support/*.cpp)
  if(helpers)
    # An object library: every helper is linked, including ones that only
    # register themselves (the engine clean-up at the end of each test program).
    add_library(volo_test_support OBJECT ${helpers})
    target_link_libraries(volo_test_support PUBLIC gvgame GTest::gtest)
    target_compile_definitions(volo_test_support PUBLIC
      VOLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VOLO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  endif()
  foreach(src IN LISTS tests)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/${dir} ${src})
    string(REGEX REPLACE "_test\\.cpp$" "" rel ${rel})
    string(REPLACE "/" "_" test_name ${rel})
    add_executable(test_${test_name} ${src})
    target_link_libraries(test_${test_name} PRIVATE gvgame GTest::gtest GTest::gtest_main GTest::gmock)
    if(helpers)
      target_link_libraries(test_${test_name} PRIVATE volo_test_support)
    endif()
    target_compile_definitions(test_${test_name} PRIVATE
      VOLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VOLO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_test(NAME ${test_name} COMMAND test_${test_name}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # Each test program has its own temporary folder (gtest's TempDir), so
    # that tests of two builds, or two tests, never meet on a file name.
    set(tmp ${CMAKE_BINARY_DIR}/test-tmp/${test_name})
    file(MAKE_DIRECTORY ${tmp})
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "${VOLO_TEST_ENV};VOLO_TEST_TREE=${VOLO_TEST_TREE};TEST_TMPDIR=${tmp}" TIMEOUT 600)
    file(STRINGS ${src} uses_tree REGEX "generated_tree\\(|TreeCopy")
    if(uses_tree OR test_name MATCHES "^game_")
      set_tests_properties(${test_name} PROPERTIES FIXTURES_REQUIRED data_tree)
    endif()
  endforeach()
endfunction()

# volo_fuzz_targets(DIR): fuzz/name_fuzz.cpp defines LLVMFuzzerTestOneInput.
# In the normal build each target is linked with a replay driver and its seed
# corpus fuzz/corpus/name/ is replayed as the test fuzz_name. With VOLO_FUZZ
# (clang) real libFuzzer binaries fuzz_name are built instead, all of them by
# the target fuzz_targets.
function(volo_fuzz_targets dir)
  file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_fuzz.cpp)
  if(VOLO_FUZZ)
    add_custom_target(fuzz_targets)
  endif()
  foreach(src IN LISTS targets)
    get_filename_component(base ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" base ${base})
    if(VOLO_FUZZ)
      add_executable(fuzz_${base} ${src})
      add_dependencies(fuzz_targets fuzz_${base})
      target_compile_options(fuzz_${base} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_options(fuzz_${base} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_libraries(fuzz_${base} PRIVATE gvgame)
    else()
      add_executable(fuzz_${base} ${src} ${CMAKE_SOURCE_DIR}/${dir}/support/replay_main.cpp)
      target_link_libraries(fuzz_${base} PRIVATE gvgame)
      add_test(NAME fuzz_${base} COMMAND fuzz_${base} ${CMAKE_SOURCE_DIR}/${dir}/corpus/${base})
      set_tests_properties(fuzz_${base} PROPERTIES ENVIRONMENT "${VOLO_TEST_ENV}" TIMEOUT 600)
    endif()
  endforeach()
endfunction()

# volo_benchmarks(DIR): bench/name_bench.cpp becomes the program bench_name
# (Google Benchmark); benchmarks are run by hand, never by make test. Helpers
# shared by the benchmarks sit in DIR/support.
function(volo_benchmarks dir)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_bench.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/support/*.cpp)
  add_library(volo_bench_support STATIC ${helpers})
  target_link_libraries(volo_bench_support PUBLIC gvgame)
  foreach(src IN LISTS benches)
    get_filename_component(base ${src} NAME_WE)
    string(REGEX REPLACE "_bench$" "" base ${base})
    add_executable(bench_${base} ${src})
    target_link_libraries(bench_${base} PRIVATE volo_bench_support gvgame benchmark::benchmark)
  endforeach()
endfunction()
