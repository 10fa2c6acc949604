# The game's bitmap font, made from GNU Unifont when the project is built.
set(QUILL_UNIFONT_HEX /usr/share/unifont/unifont.hex CACHE FILEPATH "GNU Unifont glyphs (.hex)")
set(QUILL_FONT_FILE ${PROJECT_BINARY_DIR}/share/Tavu.Fnt)

add_executable(quill-fontgen ${PROJECT_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
target_include_directories(quill-fontgen PRIVATE ${PROJECT_SOURCE_DIR})
if(Iconv_FOUND AND NOT Iconv_IS_BUILT_IN)
  target_link_libraries(quill-fontgen PRIVATE Iconv::Iconv)
endif()

if(EXISTS ${QUILL_UNIFONT_HEX})
  add_custom_command(OUTPUT ${QUILL_FONT_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/share
    COMMAND quill-fontgen ${QUILL_UNIFONT_HEX} ${QUILL_FONT_FILE}
    DEPENDS quill-fontgen ${QUILL_UNIFONT_HEX}
    COMMENT "Building the font ${QUILL_FONT_FILE} from Unifont")
  add_custom_target(quill_font ALL DEPENDS ${QUILL_FONT_FILE})
  foreach(t quill_tests quillobar-headless quillobar quillobar320 quill)
    if(TARGET ${t})
      add_dependencies(${t} quill_font)
    endif()
  endforeach()
else()
  message(WARNING "${QUILL_UNIFONT_HEX} is missing (Debian package unifont): the games will draw no text")
endif()
