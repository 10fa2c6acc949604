# The small data sets of the end-to-end tests: each folder of tests/data/ is built with
# `quill data build` into testdata/ of the build folder whenever one of its sources changes. They
# are partial on purpose (each holds what its tests need), so they are not checked.
if(TARGET quill)
  file(GLOB QUILL_TESTDATA_SETS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/data/*)
  set(QUILL_TESTDATA_STAMPS)
  foreach(src ${QUILL_TESTDATA_SETS})
    if(NOT IS_DIRECTORY ${src})
      continue()
    endif()
    get_filename_component(name ${src} NAME)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src}/*)
    set(out ${PROJECT_BINARY_DIR}/testdata/${name})
    set(stamp ${PROJECT_BINARY_DIR}/testdata/${name}.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/testdata
      COMMAND $<TARGET_FILE:quill> data build ${src} ${out} --no-check
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS quill ${sources}
      COMMENT "Building the test data set ${name}"
      VERBATIM)
    list(APPEND QUILL_TESTDATA_STAMPS ${stamp})
  endforeach()
  add_custom_target(quill_testdata ALL DEPENDS ${QUILL_TESTDATA_STAMPS})
  add_dependencies(quill_tests quill_testdata)
endif()
