# The real backend's extras: the program icon, and its tests, which run a test binary of their
# own and the SDL programs under Xvfb with SDL's disk audio driver.
if(NOT TARGET tavu_sdl)
  return()
endif()

target_sources(tavu_sdl PRIVATE ${PROJECT_SOURCE_DIR}/res/icon.cpp
  ${PROJECT_SOURCE_DIR}/tools/png.cpp) # the replay's screenshots
target_link_libraries(tavu_sdl PUBLIC PNG::PNG)

# tests/sdl/*_test.cpp link the real backend, so they leave quill_tests (headless) for a binary
# of their own.
file(GLOB SDL_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/sdl/*_test.cpp)
get_target_property(sdl_quill_tests_sources quill_tests SOURCES)
list(FILTER sdl_quill_tests_sources EXCLUDE REGEX "/tests/sdl/")
set_property(TARGET quill_tests PROPERTY SOURCES ${sdl_quill_tests_sources})

add_executable(quill_sdl_tests ${SDL_TEST_SOURCES}
  ${PROJECT_SOURCE_DIR}/tests/sdl/main.cpp
  ${PROJECT_SOURCE_DIR}/tests/sdl/program_run.cpp
  ${PROJECT_SOURCE_DIR}/tests/sdl/sdl_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/sdl/sounds.cpp
  ${PROJECT_SOURCE_DIR}/tests/sdl/xdisplay.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/run.cpp)
target_include_directories(quill_sdl_tests PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(quill_sdl_tests PRIVATE tavu_sdl GTest::gtest)
target_compile_definitions(quill_sdl_tests PRIVATE QUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Third-party libraries (X11, FluidSynth, SDL) keep some memory until the process ends.
set(SDL_TEST_ENV "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sdl/lsan.supp")
gtest_discover_tests(quill_sdl_tests TEST_PREFIX "sdl." DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 120 ENVIRONMENT "${SDL_TEST_ENV}")

# The data set the real programs are tested on: text sources from tests/sdl/data, pictures,
# palettes and songs written by a generator, built with quill into testdata/sdl.
if(TARGET quill)
  add_executable(sdl_testdata_gen ${PROJECT_SOURCE_DIR}/tests/sdl/testdata_main.cpp
    ${PROJECT_SOURCE_DIR}/tests/sdl/sounds.cpp ${PROJECT_SOURCE_DIR}/tools/png.cpp)
  target_include_directories(sdl_testdata_gen PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(sdl_testdata_gen PRIVATE tavu_soundfiles PNG::PNG)
  file(GLOB SDL_TESTDATA_TEXT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/sdl/data/*)
  set(SDL_TESTDATA_SRC ${PROJECT_BINARY_DIR}/testdata-src/sdl)
  set(SDL_TESTDATA_DIR ${PROJECT_BINARY_DIR}/testdata/sdl)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/testdata/sdl.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${SDL_TESTDATA_SRC}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/tests/sdl/data ${SDL_TESTDATA_SRC}
    COMMAND sdl_testdata_gen ${SDL_TESTDATA_SRC}
    COMMAND $<TARGET_FILE:quill> data build ${SDL_TESTDATA_SRC} ${SDL_TESTDATA_DIR} --no-check
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/testdata/sdl.stamp
    DEPENDS quill sdl_testdata_gen ${SDL_TESTDATA_TEXT}
    COMMENT "Building the test data set sdl"
    VERBATIM)
  add_custom_target(sdl_testdata ALL DEPENDS ${PROJECT_BINARY_DIR}/testdata/sdl.stamp)
  add_dependencies(quill_sdl_tests sdl_testdata quillobar quillobar320 quillobar-headless)
  target_compile_definitions(quill_sdl_tests PRIVATE
    QUILL_SDL_TESTDATA="${SDL_TESTDATA_DIR}"
    QUILL_BIN_640="$<TARGET_FILE:quillobar>"
    QUILL_BIN_320="$<TARGET_FILE:quillobar320>"
    QUILL_HEADLESS_BIN="$<TARGET_FILE:quillobar-headless>"
    QUILL_UNIFONT_HEX="${QUILL_UNIFONT_HEX}")
endif()
