# libFuzzer programs for every reader of outside data: configure a separate build with clang,
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQUILL_FUZZ=ON -DQUILL_WITH_SDL=OFF
# and run e.g. build-fuzz/fuzz_pack tests/fuzz/corpus/pack, or scripts/fuzz. The corpora replay
# as ordinary tests. Every program of this build carries AddressSanitizer and
# UndefinedBehaviorSanitizer; undefined behaviour aborts, so libFuzzer stops and keeps the input.
option(QUILL_FUZZ "Build the libFuzzer programs (needs clang)" OFF)
if(QUILL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUILL_FUZZ needs clang: CC=clang CXX=clang++")
  endif()
  set(QUILL_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  foreach(lib tavu_soundfiles tavu_core tavu_headless quill_game quill_tools)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${QUILL_FUZZ_SANITIZERS})
    # Whatever links these libraries needs the sanitizer runtimes too.
    target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
  endforeach()
  file(GLOB QUILL_FUZZERS ${PROJECT_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
  set(QUILL_FUZZ_TARGETS)
  foreach(src ${QUILL_FUZZERS})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    add_executable(fuzz_${name} ${src} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_targets.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/game_globals.cpp)
    target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(fuzz_${name} PRIVATE QUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${QUILL_FUZZ_SANITIZERS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${QUILL_FUZZ_SANITIZERS})
    target_link_libraries(fuzz_${name} PRIVATE quill_tools quill_game tavu_headless)
    list(APPEND QUILL_FUZZ_TARGETS fuzz_${name})
  endforeach()
  add_custom_target(quill_fuzzers DEPENDS ${QUILL_FUZZ_TARGETS})
endif()
