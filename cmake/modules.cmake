# The subsystems. A folder with a module.cpp is a module: it describes
# itself there (framework/module.h) and needs no line anywhere else. Its
# library, named after the folder, is every .cpp of the folder, linked with
# the layers below (its own CMakeLists.txt, if it has one, replaces that).
# The library `backoffice_modules` collects the descriptions for the
# program and the scenario runner (framework::collectedModules()).
#
# Folders of the older kind (a CMakeLists.txt and no module.cpp) are still
# added from BACKOFFICE_OLD_MODULES until they declare themselves.

set(BACKOFFICE_OLD_MODULES orders sales item_chooser accounts pricing queries pickup_bills)

file(GLOB _module_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/module.cpp)
list(SORT _module_files)
set(BACKOFFICE_MODULES "")
foreach(f ${_module_files})
  get_filename_component(_dir ${f} DIRECTORY)
  get_filename_component(_name ${_dir} NAME)
  list(APPEND BACKOFFICE_MODULES ${_name})
endforeach()

foreach(m ${BACKOFFICE_MODULES})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${m}/CMakeLists.txt)
    add_subdirectory(${m})
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${m}/*.cpp)
    add_library(${m} STATIC ${_sources})
    target_include_directories(${m} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${m} PUBLIC framework data grids host db)
  endif()
endforeach()

foreach(m ${BACKOFFICE_OLD_MODULES})
  if(NOT m IN_LIST BACKOFFICE_MODULES AND EXISTS ${CMAKE_SOURCE_DIR}/${m}/CMakeLists.txt)
    add_subdirectory(${m})
  endif()
endforeach()

# The collected descriptions.
set(_decls "")
set(_items "")
foreach(m ${BACKOFFICE_MODULES})
  string(APPEND _decls "namespace ${m} { framework::Module module(); }\n")
  string(APPEND _items "        ${m}::module(),\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/collected_modules.cpp.in
"// Generated from cmake/modules.cmake: every folder with a module.cpp.
#include \"framework/module.h\"

${_decls}
std::vector<framework::Module> framework::collectedModules() {
    return {
${_items}    };
}
")
configure_file(${CMAKE_BINARY_DIR}/collected_modules.cpp.in ${CMAKE_BINARY_DIR}/collected_modules.cpp COPYONLY)
add_library(backoffice_modules STATIC ${CMAKE_BINARY_DIR}/collected_modules.cpp)
target_include_directories(backoffice_modules PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(backoffice_modules PUBLIC framework ${BACKOFFICE_MODULES})
