# Precompiled headers: the standard, JSON and GoogleTest headers that nearly every source of a
# kind includes are parsed once per build tree instead of once per source. A precompiled header
# is only valid for sources compiled with the same flags, so there is one per kind of target:
#   qv_core's, reused by the other libraries over it (position-independent code), which
#   precompile their own in a fuzzing tree;
#   qv_test_pch's, a stand-in program compiled like a test, reused by every test program.
# Sources still include what they use; the precompiled headers only make that cheaper.

set(QV_PCH_CORE_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <filesystem> <fstream> <functional>
  <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <utility>
  <variant> <vector>
  <nlohmann/json.hpp>)
set(QV_PCH_TEST_HEADERS ${QV_PCH_CORE_HEADERS} <gtest/gtest.h>)

# qv_precompile_core_headers(<target>): the core library's headers, built once for qv_core.
function(qv_precompile_core_headers target)
  if(NOT QV_PRECOMPILE_HEADERS)
    return()
  endif()
  # A fuzzing tree instruments only qv_core for coverage; clang refuses a precompiled header made
  # with other sanitizer flags, so the libraries over it precompile their own.
  if(target STREQUAL "qv_core" OR QV_FUZZ)
    target_precompile_headers(${target} PRIVATE ${QV_PCH_CORE_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM qv_core)
  endif()
endfunction()

# qv_precompile_test_headers(<target>): the test programs' headers, built once for all of them.
function(qv_precompile_test_headers target)
  if(NOT QV_PRECOMPILE_HEADERS)
    return()
  endif()
  if(NOT TARGET qv_test_pch)
    # Compiled and linked like a test program (same flags, same position-independent mode),
    # so the header it holds is valid for every test.
    set(main ${PROJECT_BINARY_DIR}/qv_test_pch_main.cpp)
    file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
    add_executable(qv_test_pch EXCLUDE_FROM_ALL ${main})
    target_link_libraries(qv_test_pch PRIVATE qv_core GTest::gtest)
    qv_test_compile_settings(qv_test_pch)
    target_precompile_headers(qv_test_pch PRIVATE ${QV_PCH_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM qv_test_pch)
endfunction()
