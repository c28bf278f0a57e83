# Every third-party dependency is found here once and exposed as an imported target.

# harlock_soname(<var> <name> [hint folders...]): the SONAME of lib<name>, for a library that the
# program opens itself when its feature is first used: linked, it and what it loads were loaded
# and bound at every start of the program.
function(harlock_soname var name)
  find_library(HARLOCK_${name}_FILE NAMES ${name} HINTS ${ARGN} REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${HARLOCK_${name}_FILE} OUTPUT_VARIABLE headers)
  string(REGEX MATCH "SONAME +([^ \n]+)" soname "${headers}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "No SONAME found in ${HARLOCK_${name}_FILE}")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network Svg SvgWidgets Charts Xml Test DBus)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GIF REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Qt6Keychain REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16 libpcre2-8)
pkg_check_modules(LIBSSH REQUIRED IMPORTED_TARGET libssh)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(LDAP REQUIRED IMPORTED_TARGET ldap lber)
# libldap is opened when a directory is first searched (foundation/util/ADClasses.cpp).
harlock_soname(HARLOCK_LDAP_SONAME ldap ${LDAP_LIBRARY_DIRS})
pkg_check_modules(LIBGSF REQUIRED IMPORTED_TARGET libgsf-1)
# libgsf is opened with the first Excel 97-2003 workbook (exportkit/Halvane4XLSFile.cpp).
harlock_soname(HARLOCK_GSF_SONAME gsf-1 ${LIBGSF_LIBRARY_DIRS})
# Access files, read only by the child process harlock-mdbread.
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb libmdbsql)
# Subsets of the TrueType and OpenType faces embedded in PDF files, found by fontconfig.
pkg_check_modules(HARFBUZZ_SUBSET REQUIRED IMPORTED_TARGET harfbuzz-subset harfbuzz)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

find_path(FBCLIENT_INCLUDE_DIR ibase.h REQUIRED)
find_library(FBCLIENT_LIBRARY NAMES fbclient REQUIRED)
add_library(harlock::fbclient UNKNOWN IMPORTED)
set_target_properties(harlock::fbclient PROPERTIES
  IMPORTED_LOCATION ${FBCLIENT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FBCLIENT_INCLUDE_DIR})

find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)
find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 REQUIRED)
add_library(harlock::qscintilla UNKNOWN IMPORTED)
set_target_properties(harlock::qscintilla PROPERTIES
  IMPORTED_LOCATION ${QSCINTILLA_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${QSCINTILLA_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES Qt6::Widgets)

if(HARLOCK_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(HARLOCK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# minizip's folder holds a crypt.h that would hide the system one: include its
# headers as <minizip/zip.h> and <minizip/unzip.h> instead.
set_target_properties(PkgConfig::MINIZIP PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "")
