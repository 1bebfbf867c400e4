# How every object is compiled and linked: the compiler cache, the linker, debug information and
# the sanitizer and fuzzing instrumentation. The build trees of scripts/build.sh pick these options.

# The cache keys on the dependency file the compiler writes anyway, so a miss costs no second
# preprocessor run; precompiled headers need the sloppiness ccache documents for them.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND QV_USE_CCACHE)
  set(qv_ccache env CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${qv_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${qv_ccache})
endif()

# lld links the many test programs several times faster than the default linker.
include(CheckLinkerFlag)
if(QV_USE_LLD)
  check_linker_flag(CXX -fuse-ld=lld QV_HAVE_LLD)
  if(QV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Debug information: "full" (-g), "lines" (-g1: file and line for backtraces and sanitizer
# reports, a fraction of the size and time) or "none"; empty keeps what the build type sets.
if(QV_DEBUG_INFO STREQUAL "lines")
  set(qv_debug_flag -g1)
elseif(QV_DEBUG_INFO STREQUAL "none")
  set(qv_debug_flag -g0)
elseif(QV_DEBUG_INFO STREQUAL "full")
  set(qv_debug_flag -g)
elseif(NOT QV_DEBUG_INFO STREQUAL "")
  message(FATAL_ERROR "QV_DEBUG_INFO must be full, lines, none or empty, not '${QV_DEBUG_INFO}'")
endif()
if(qv_debug_flag)
  foreach(lang C CXX)
    foreach(config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g[0-9]*( |$)" " " CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
      string(APPEND CMAKE_${lang}_FLAGS_${config} " ${qv_debug_flag}")
    endforeach()
  endforeach()
endif()

# Optimisation of the Debug build type: -O0 by default; the sanitizer tree uses -O1, which keeps
# its tests and fuzzers several times faster for a small cost in compile time.
if(NOT QV_DEBUG_OPTIMIZATION STREQUAL "")
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-O[0-9sgz]*( |$)" " " CMAKE_${lang}_FLAGS_DEBUG "${CMAKE_${lang}_FLAGS_DEBUG}")
    string(APPEND CMAKE_${lang}_FLAGS_DEBUG " ${QV_DEBUG_OPTIMIZATION}")
  endforeach()
endif()

if(QV_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QV_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(QV_SANITIZED=1)
endif()
# qv_fuzz_instrument(<target>): coverage instrumentation for libFuzzer, on the core library the
# fuzz targets link and on the fuzz targets themselves, so one tree serves the tests and the
# fuzzers; only the fuzz targets link the fuzzer's main (qv_add_fuzzer). Tests, the window and
# the simulators keep the sanitizers without it: nothing fuzzes them, and the instrumentation
# costs compile time and slows every comparison they run.
function(qv_fuzz_instrument target)
  if(QV_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
