# What every test source is compiled with (also the test programs' precompiled header).
function(qv_test_compile_settings target)
  # Shared test helpers are included as "support/<name>.h".
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/native/tests)
  target_compile_definitions(${target} PRIVATE
    QV_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/native/tests/fixtures"
    QV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Test sources only drive the product code, which keeps the build type's optimisation; their
  # large test bodies are where most of the compile time goes, and they build much faster at the
  # level the tree picks (QV_TEST_OPTIMIZATION, for example -O1 for gcc, -O0 for clang).
  if(QV_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE ${QV_TEST_OPTIMIZATION})
  endif()
endfunction()

# Test programs are compiled many sources per translation unit: their sources share the heavy
# GoogleTest and product headers, which then are parsed once per group rather than once per
# file, and the test build takes much less processor time. A source's group comes from a hash
# of its path, so adding a file moves no other file to another group. Every test source keeps
# its own names distinct from those of the other sources of its program (an anonymous
# namespace does not separate them inside a group). QV_TEST_SOURCES_PER_GROUP=1 compiles each
# source alone. At 32 the sanitizer tree's tests took a quarter less processor time than at 8
# (16 saved almost nothing), and one compiler's peak memory rose from 1.3 to 2.0 GB.
set(QV_TEST_SOURCES_PER_GROUP 32 CACHE STRING "Test sources compiled together in one translation unit")
function(qv_group_test_sources target)
  if(QV_TEST_SOURCES_PER_GROUP LESS_EQUAL 1)
    return()
  endif()
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  math(EXPR groups "(${count} + ${QV_TEST_SOURCES_PER_GROUP} - 1) / ${QV_TEST_SOURCES_PER_GROUP}")
  if(groups LESS_EQUAL 1 AND count LESS_EQUAL 1)
    return()
  endif()
  foreach(source IN LISTS sources)
    string(MD5 digest "${source}")
    string(SUBSTRING "${digest}" 0 7 head)
    math(EXPR group "0x${head} % ${groups}")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${target}_${group}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# The libraries are compiled several sources per translation unit as well, grouped by folder: the
# sources of one folder share a namespace and most of their headers, so the group parses them
# once, and a name a source keeps to itself (an anonymous namespace) need only differ from those
# of its own folder's other sources. Within a folder the sources go in the order they are listed,
# QV_LIBRARY_SOURCES_PER_GROUP at a time; 1 compiles each source alone. At 32 nearly every folder
# is one unit: on two cores the libraries built in about 30 % less time than at 8, with the same
# peak memory per compiler.
set(QV_LIBRARY_SOURCES_PER_GROUP 32 CACHE STRING "Library sources of one folder compiled together in one translation unit")
function(qv_group_library_sources target)
  if(QV_LIBRARY_SOURCES_PER_GROUP LESS_EQUAL 1)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(folders "")
  foreach(source IN LISTS sources)
    cmake_path(GET source PARENT_PATH folder)
    cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE folder_key)
    string(MAKE_C_IDENTIFIER "${folder_key}" folder_key)
    if(NOT DEFINED count_${folder_key})
      set(count_${folder_key} 0)
    endif()
    math(EXPR group "${count_${folder_key}} / ${QV_LIBRARY_SOURCES_PER_GROUP}")
    math(EXPR count_${folder_key} "${count_${folder_key}} + 1")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${folder_key}_${group}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# The main every test program shares (tests/support/test_main.cpp), compiled once for all.
function(qv_add_test_main)
  if(TARGET qv_test_main)
    return()
  endif()
  add_library(qv_test_main OBJECT ${PROJECT_SOURCE_DIR}/native/tests/support/test_main.cpp)
  target_link_libraries(qv_test_main PRIVATE qv_core GTest::gtest)
  qv_test_compile_settings(qv_test_main)
endfunction()

# qv_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT VAR=value])
#   One GoogleTest executable per module; each test case becomes a CTest test.
#   ENVIRONMENT is set for every test case (for example LD_LIBRARY_PATH for a simulated driver).
function(qv_add_test name)
  cmake_parse_arguments(ARG "" "ENVIRONMENT" "SOURCES;LIBS;LABELS" ${ARGN})
  qv_add_test_main()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qv_core GTest::gtest GTest::gmock qv_test_main ${ARG_LIBS})
  qv_test_compile_settings(${name})
  qv_precompile_test_headers(${name})
  qv_group_test_sources(${name} ${ARG_SOURCES})
  # Empty values would drop out of the key/value list and shift the pairs, so add only what is set.
  set(properties TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# qv_add_program_test(<name> SOURCES ... [LIBS ...]): a whole-program test. The program under
#   test runs on a virtual screen of its own through the one fixture (tests/support/
#   program_fixture.h), with the simulators and the agent's client scripts when they are there.
function(qv_add_program_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  qv_add_program_test_support()
  qv_add_test(${name}
    SOURCES ${ARG_SOURCES}
    LIBS qv_program_test_support ${ARG_LIBS}
    LABELS gui)
  add_dependencies(${name} quellmar-vorn-under-test)
endfunction()

# The fixture, the X screen and the window helpers every whole-program test shares, compiled once
# for all of them. Its definitions are public: the fixture's header reads them too.
function(qv_add_program_test_support)
  if(TARGET qv_program_test_support)
    return()
  endif()
  set(tests ${PROJECT_SOURCE_DIR}/native/tests)
  set(sources ${tests}/gui/gui_program.cpp ${tests}/gui/screen_image.cpp ${tests}/gui/waveform_screen.cpp
      ${tests}/gui/bench_steps.cpp ${tests}/support/program_fixture.cpp)
  add_library(qv_program_test_support STATIC ${sources})
  target_link_libraries(qv_program_test_support PUBLIC qv_core GTest::gtest GTest::gmock)
  qv_test_compile_settings(qv_program_test_support)
  # These helpers decode and compare whole screen dumps and parse the widget report on every
  # poll: left unoptimised, the test program took as much of the processor as the program it
  # drives.
  target_compile_options(qv_program_test_support PRIVATE -O1)
  target_include_directories(qv_program_test_support PUBLIC ${tests})
  target_compile_definitions(qv_program_test_support PUBLIC
    QV_PROGRAM_UNDER_TEST_PATH="$<TARGET_FILE:quellmar-vorn-under-test>"
    QV_AGENT_CLIENT_DIR="${PROJECT_SOURCE_DIR}/tools/agent-client")
  if(QV_SIM_D2XX_DIR)
    # The simulated FTDI driver and board, the fake vendor tools and the simulated debug probe.
    target_link_libraries(qv_program_test_support PUBLIC jtag_sim_testing)
    target_compile_definitions(qv_program_test_support PUBLIC QV_SIM_CAPTURE)
  endif()
  foreach(source IN LISTS sources)
    set_source_files_properties(${source} TARGET_DIRECTORY qv_program_test_support PROPERTIES UNITY_GROUP program_test_support)
  endforeach()
  set_target_properties(qv_program_test_support PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# qv_add_bench(<name> SOURCES ... [LIBS ...]): a plain program that prints figures.
function(qv_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qv_core ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/native/bench)
  add_dependencies(benchmarks ${name})
endfunction()

# qv_add_fuzzer(<name> SOURCES ...): a libFuzzer target, built only with -DQV_FUZZ=ON under clang.
function(qv_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(QV_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE qv_core ${ARG_LIBS})
    qv_fuzz_instrument(${name})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY QV_FUZZERS ${name})
  endif()
endfunction()
