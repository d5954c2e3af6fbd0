# README.md's layout table names every folder of the repository (hidden
# folders and build folders aside), and every layer of cmake/layers.cmake.
# Run by ctest:
#   cmake -DROOT=<source dir> -P check_readme.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
include(${ROOT}/cmake/layers.cmake)

file(STRINGS ${ROOT}/README.md _rows REGEX "^\\| `[^`/]+/` \\|")
set(listed "")
foreach(row ${_rows})
  string(REGEX REPLACE "^\\| `([^`/]+)/` \\|.*$" "\\1" name "${row}")
  list(APPEND listed ${name})
endforeach()

set(missing "")
file(GLOB _folders LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(name ${_folders} ${BACKOFFICE_LOWER_LAYERS} ${BACKOFFICE_SUBSYSTEMS} ${BACKOFFICE_TOP_LAYER})
  if(NOT IS_DIRECTORY ${ROOT}/${name} OR name MATCHES "^(\\.|build)")
    continue()
  endif()
  if(NOT name IN_LIST listed)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing ", " _text)
  message(FATAL_ERROR "README.md's layout table does not name: ${_text}")
endif()
message(STATUS "README.md's layout table names every folder")
