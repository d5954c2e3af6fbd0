# The layers of the program, written once. Read by the top CMakeLists.txt
# (which adds the layers in this order), by cmake/modules.cmake (which
# builds the subsystems) and by the include test tests/layers; README.md's
# layout table follows it.
#
#   host -> db -> data -> framework -> the subsystems -> app
#
# with the grid definitions (grids) beside data, on top of host. A layer
# uses only the layers named in BACKOFFICE_USES_<layer>; subsystems never
# use each other.

# The layers below the subsystems, in build order.
set(BACKOFFICE_LOWER_LAYERS host db data grids framework)
set(BACKOFFICE_USES_host "")
set(BACKOFFICE_USES_db host)
set(BACKOFFICE_USES_data host db)
set(BACKOFFICE_USES_grids host)
set(BACKOFFICE_USES_framework host db data grids)

# The subsystems: every folder with a module.cpp (framework/module.h).
set(_bo_root ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(_bo_root ${_bo_root} ABSOLUTE)
if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB _bo_module_files ${_bo_root}/*/module.cpp)
else()
  file(GLOB _bo_module_files CONFIGURE_DEPENDS ${_bo_root}/*/module.cpp)
endif()
list(SORT _bo_module_files)
set(BACKOFFICE_SUBSYSTEMS "")
foreach(_bo_f ${_bo_module_files})
  get_filename_component(_bo_dir ${_bo_f} DIRECTORY)
  get_filename_component(_bo_name ${_bo_dir} NAME)
  list(APPEND BACKOFFICE_SUBSYSTEMS ${_bo_name})
  set(BACKOFFICE_USES_${_bo_name} ${BACKOFFICE_LOWER_LAYERS})
endforeach()

# The desktop program on top of everything.
set(BACKOFFICE_TOP_LAYER app)
set(BACKOFFICE_USES_app ${BACKOFFICE_LOWER_LAYERS} ${BACKOFFICE_SUBSYSTEMS})

# Folders outside the layers: tests and benchmarks may use every layer.
set(BACKOFFICE_FREE_FOLDERS tests bench scripts cmake .git .ci)
