# The subsystems: every folder with a module.cpp (BACKOFFICE_SUBSYSTEMS of
# cmake/layers.cmake). A module describes itself in its module.cpp
# (framework/module.h) and registers its windows in its register.cpp; it
# needs no line anywhere else. Its library, named after the folder, is every
# .cpp of the folder, linked with the layers below. The library
# `backoffice_modules` collects the descriptions for the program and the
# scenario runner (framework::collectedModules()).

foreach(m ${BACKOFFICE_SUBSYSTEMS})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${m}/*.cpp)
  add_library(${m} STATIC ${_sources})
  target_include_directories(${m} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${m} PUBLIC ${BACKOFFICE_USES_${m}})
endforeach()

# The collected descriptions.
set(_decls "")
set(_items "")
foreach(m ${BACKOFFICE_SUBSYSTEMS})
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
target_link_libraries(backoffice_modules PUBLIC framework ${BACKOFFICE_SUBSYSTEMS})
