# The real backend's extras: the program icon, and its tests, which run a test binary of their
# own and the SDL programs under Xvfb with SDL's disk audio driver.
if(NOT TARGET tavu_sdl)
  return()
endif()

target_sources(tavu_sdl PRIVATE ${PROJECT_SOURCE_DIR}/res/icon.cpp)

# tests/sdl/*_test.cpp link the real backend, so they leave quill_tests (headless) for a binary
# of their own.
file(GLOB SDL_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/sdl/*_test.cpp)
get_target_property(sdl_quill_tests_sources quill_tests SOURCES)
list(FILTER sdl_quill_tests_sources EXCLUDE REGEX "/tests/sdl/")
set_property(TARGET quill_tests PROPERTY SOURCES ${sdl_quill_tests_sources})

add_executable(quill_sdl_tests ${SDL_TEST_SOURCES}
  ${PROJECT_SOURCE_DIR}/tests/sdl/main.cpp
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
