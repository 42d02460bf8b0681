# Every folder under src/ is one static library made of the sources it holds, so adding
# a file needs no edit of a build file.
function(slidesaver_module name dir)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# One test program per folder under tests/, every TEST in it registered with CTest and
# labelled with the kinds of test it is, so that `ctest -L unit` runs the quick ones alone:
#   unit     in the test program alone     x11    on a private X server
#   audio    through a private PulseAudio  process  runs our programs or other tools
#   flash    with the Flash player         threads  run under ThreadSanitizer too
# LABELS: the kinds of the program's tests; FIXTURE_LABELS: "Fixture|Other=kind,kind" for
# fixtures of other kinds (their labels replace the program's).
function(slidesaver_test_folder name dir)
  cmake_parse_arguments(ARG "" "" "LINK;LABELS;FIXTURE_LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    SLIDESAVER_BINARY_DIR="${PROJECT_BINARY_DIR}" SLIDESAVER_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
  # The test names are known only once discovery has run (it leaves them in ${name}_TESTS
  # for CTest), so the labels are set by a script CTest reads after the tests.
  list(JOIN ARG_LABELS " " kinds)
  set(script "foreach(test IN LISTS ${name}_TESTS)\n  set(labels ${kinds})\n")
  foreach(entry IN LISTS ARG_FIXTURE_LABELS)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 fixtures)
    list(GET parts 1 kinds)
    string(REPLACE "," " " kinds "${kinds}")
    string(APPEND script "  if(test MATCHES \"^([^/]*/)?(${fixtures})\\\\.\")\n    set(labels ${kinds})\n  endif()\n")
  endforeach()
  string(APPEND script "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${labels}\")\nendforeach()\n")
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${labels_file}" "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()
