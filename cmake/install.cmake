# `cmake --install` and the Debian package: the programs, the demo data, the font, the desktop
# entry, the icons, the AppStream metainfo and the man pages, under GNUInstallDirs' folders. The
# install step copies what was built; it builds nothing itself (scripts/package builds first).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(QUILL_GAME_TARGETS quillobar-headless)
foreach(t quillobar quillobar320)
  if(TARGET ${t})
    list(APPEND QUILL_GAME_TARGETS ${t})
  endif()
endforeach()
install(TARGETS ${QUILL_GAME_TARGETS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quill)
  install(TARGETS quill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(QUILL_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/quillobar)
install(DIRECTORY ${PROJECT_BINARY_DIR}/data/ DESTINATION ${QUILL_INSTALL_SHARE}/data)
install(FILES ${PROJECT_BINARY_DIR}/share/Tavu.Fnt DESTINATION ${QUILL_INSTALL_SHARE})

install(FILES ${PROJECT_SOURCE_DIR}/res/quillobar.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/quillobar.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/res/man/quillobar.6 ${PROJECT_SOURCE_DIR}/res/man/quillobar320.6
  ${PROJECT_SOURCE_DIR}/res/man/quillobar-headless.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/res/man/quill.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icon at the sizes of the hicolor theme, each pixel of the 32x32 art a square block.
add_executable(quill-icon ${PROJECT_SOURCE_DIR}/res/icon_png.cpp ${PROJECT_SOURCE_DIR}/res/icon.cpp
  ${PROJECT_SOURCE_DIR}/tools/png.cpp)
target_include_directories(quill-icon PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(quill-icon PRIVATE PNG::PNG)
set(QUILL_ICON_FILES)
foreach(size 32 64 128 256)
  set(out ${PROJECT_BINARY_DIR}/icons/${size}x${size}/quillobar.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND quill-icon ${out} ${size}
    DEPENDS quill-icon
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND QUILL_ICON_FILES ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quill_icons ALL DEPENDS ${QUILL_ICON_FILES})

# The Debian package (scripts/package): the libraries' packages from the programs' shared
# libraries, the soundfont and Unifont (which the font and the demo's letters are made from) as
# packages of their own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillobar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillobar developers <quillobar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling action game with role-playing touches")
set(CPACK_PACKAGE_DESCRIPTION "A horizontally scrolling 2-D shooting game with role-playing touches and Korean
texts, with an original demo game, its headless runner and the content toolchain quill.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | fluid-soundfont-gm, unifont")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillobar)
include(CPack)
