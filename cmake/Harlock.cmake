# With globbed sources, CMake's Ninja autogen step does not notice a newly added
# header: when the file list of a target changes, drop its autogen stamp so moc runs again.
function(harlock_refresh_autogen target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# harlock_check_headers(<library target> <files...>)
#   With HARLOCK_HEADER_CHECK, an object library <target>_headers of one generated
#   .cpp per header among the files, each including only that header: a header that
#   builds only after its callers' includes fails here. Part of the default build.
function(harlock_check_headers target)
  if(NOT HARLOCK_HEADER_CHECK)
    return()
  endif()
  set(units "")
  foreach(path IN LISTS ARGN)
    if(NOT path MATCHES "\\.h$")
      continue()
    endif()
    file(RELATIVE_PATH header ${PROJECT_SOURCE_DIR} ${path})
    string(REGEX REPLACE "\\.h$" ".cpp" unit ${PROJECT_BINARY_DIR}/header_check/${header})
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${header}\"\n")
    list(APPEND units ${unit})
  endforeach()
  if(NOT units)
    return()
  endif()
  add_library(${target}_headers OBJECT ${units})
  set_target_properties(${target}_headers PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  # Only compiled, never linked: no debug info.
  target_compile_options(${target}_headers PRIVATE -g0)
  target_link_libraries(${target}_headers PRIVATE ${target})
  add_dependencies(harlock_header_check ${target}_headers)
endfunction()

# harlock_drop_nested_targets(<list variable>)
#   Drops from the list the files of subfolders that have a CMakeLists.txt of their own:
#   such a subfolder is a target of its own (none today; kept for a library folder nested in another).
function(harlock_drop_nested_targets var)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS LIST_DIRECTORIES false ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(kept ${${var}})
  foreach(list_file IN LISTS nested)
    get_filename_component(dir ${list_file} DIRECTORY)
    list(FILTER kept EXCLUDE REGEX "^${dir}/")
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# harlock_library(<folder> [DEPS targets...])
#   One static library per top folder, named harlock_<folder>, made of every
#   .cpp/.h/.qrc below the folder. Include paths are rooted at the source tree,
#   so headers are included as "foundation/util/Exception.h".
function(harlock_library folder)
  cmake_parse_arguments(HL "" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  harlock_drop_nested_targets(sources)
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT compiled)
    # A folder with nothing to compile yet still passes on its dependencies.
    add_library(harlock_${name} INTERFACE)
    target_include_directories(harlock_${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(harlock_${name} INTERFACE ${HL_DEPS})
    return()
  endif()
  add_library(harlock_${name} STATIC ${sources})
  harlock_refresh_autogen(harlock_${name} "${sources}")
  target_include_directories(harlock_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(harlock_${name} PUBLIC ${HL_DEPS})
  harlock_check_headers(harlock_${name} ${sources})
endfunction()

# harlock_test(<folder> [DEPS targets...] [EXTRA_SOURCES files...])
#   One GoogleTest executable per test folder (tests/<folder>), built from every
#   .cpp in that folder except those under helpers/; every test case is a CTest test.
function(harlock_test folder)
  cmake_parse_arguments(HT "" "SERIAL" "DEPS;EXTRA_SOURCES" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/helpers/")
  harlock_drop_nested_targets(sources)
  add_executable(test_${name} ${sources} ${HT_EXTRA_SOURCES})
  harlock_refresh_autogen(test_${name} "${sources}")
  target_link_libraries(test_${name} PRIVATE ${HT_DEPS} harlock_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    HARLOCK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    HARLOCK_TEST_BIN_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # SERIAL: a gtest filter of tests that run alone, as one CTest (those that create ICU
  # collations: the Firebird 3.0.11 server crashes in its collation cache when other statements
  # run beside them).
  set(filter "")
  if(HT_SERIAL)
    set(filter TEST_FILTER "-${HT_SERIAL}")
    add_test(NAME ${name}_alone COMMAND test_${name} --gtest_filter=${HT_SERIAL})
    set_tests_properties(${name}_alone PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600 RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${filter}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
