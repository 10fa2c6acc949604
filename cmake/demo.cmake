# The demo game (docs/demo.md): three generators paint the pictures and write the music and the
# sound effects, each into a folder of its own under build/content; the hand-written sources of
# content/data join them in build/content/src, and `quill data build` turns that into build/data,
# the folder the game is started in. Each generator runs again only when its program changed;
# the data folder is rebuilt when anything it is made from changed.

set(DEMO_SOURCE_DIR ${PROJECT_SOURCE_DIR}/content)
set(DEMO_GEN_DIR ${PROJECT_BINARY_DIR}/content)
set(DEMO_DATA_DIR ${PROJECT_BINARY_DIR}/data)

find_file(DEMO_UNIFONT_HEX unifont.hex PATHS /usr/share/unifont NO_DEFAULT_PATH)
if(NOT DEMO_UNIFONT_HEX)
  message(WARNING "unifont.hex (Debian package unifont) is missing: the demo data is not built")
  return()
endif()
if(NOT TARGET quill)
  message(WARNING "the quill tool is not part of this build: the demo data is not built")
  return()
endif()

add_executable(demo_art
  ${DEMO_SOURCE_DIR}/gen/art_main.cpp ${DEMO_SOURCE_DIR}/gen/art_screens.cpp
  ${DEMO_SOURCE_DIR}/gen/art_stage.cpp ${DEMO_SOURCE_DIR}/gen/art_status.cpp
  ${DEMO_SOURCE_DIR}/gen/art_dialog.cpp ${DEMO_SOURCE_DIR}/gen/art_actors.cpp
  ${DEMO_SOURCE_DIR}/gen/glyphs.cpp ${DEMO_SOURCE_DIR}/gen/paint.cpp
  ${PROJECT_SOURCE_DIR}/tools/png.cpp)
target_include_directories(demo_art PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(demo_art PRIVATE PNG::PNG)
add_executable(demo_music ${DEMO_SOURCE_DIR}/gen/music.cpp ${DEMO_SOURCE_DIR}/gen/midi.cpp)
target_link_libraries(demo_music PRIVATE tavu_soundfiles)
add_executable(demo_sound ${DEMO_SOURCE_DIR}/gen/sound.cpp)
target_link_libraries(demo_sound PRIVATE tavu_soundfiles)

# One generator: its folder is made afresh, so nothing it no longer writes stays behind.
function(demo_generate name)
  set(out ${DEMO_GEN_DIR}/${name})
  add_custom_command(OUTPUT ${DEMO_GEN_DIR}/${name}.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
    COMMAND demo_${name} ${out} ${ARGN}
    COMMAND ${CMAKE_COMMAND} -E touch ${DEMO_GEN_DIR}/${name}.stamp
    DEPENDS demo_${name} ${ARGN}
    COMMENT "Generating the demo's ${name}"
    VERBATIM)
endfunction()
demo_generate(art ${DEMO_UNIFONT_HEX})
demo_generate(music)
demo_generate(sound)

file(GLOB_RECURSE DEMO_HAND_SOURCES CONFIGURE_DEPENDS ${DEMO_SOURCE_DIR}/data/*)
set(DEMO_SRC ${DEMO_GEN_DIR}/src)
add_custom_command(OUTPUT ${DEMO_GEN_DIR}/data.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${DEMO_SRC}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DEMO_GEN_DIR}/art ${DEMO_SRC}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DEMO_GEN_DIR}/music ${DEMO_SRC}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DEMO_GEN_DIR}/sound ${DEMO_SRC}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DEMO_SOURCE_DIR}/data ${DEMO_SRC}
  COMMAND quill data build ${DEMO_SRC} ${DEMO_DATA_DIR} --scripts-from ${DEMO_SOURCE_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E touch ${DEMO_GEN_DIR}/data.stamp
  DEPENDS quill ${DEMO_GEN_DIR}/art.stamp ${DEMO_GEN_DIR}/music.stamp
          ${DEMO_GEN_DIR}/sound.stamp ${DEMO_HAND_SOURCES}
  COMMENT "Building the demo data in ${DEMO_DATA_DIR}"
  VERBATIM)
add_custom_target(demo_data ALL DEPENDS ${DEMO_GEN_DIR}/data.stamp)

# The tests run the generators again and start the game in the built data.
target_compile_definitions(quill_tests PRIVATE
  QUILL_DEMO_ART="$<TARGET_FILE:demo_art>"
  QUILL_DEMO_MUSIC="$<TARGET_FILE:demo_music>"
  QUILL_DEMO_SOUND="$<TARGET_FILE:demo_sound>"
  QUILL_DEMO_UNIFONT="${DEMO_UNIFONT_HEX}"
  QUILL_DEMO_SOURCE_DIR="${DEMO_SOURCE_DIR}")
add_dependencies(quill_tests demo_data)
