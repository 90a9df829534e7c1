# A cross build (Windows, the browser) cannot run what it compiles: the generators it runs while
# building (the level records, the data folder) come from a native build of this same tree. Its
# folder is VELLANOR_HOST_TOOLS_DIR: the presets of the cross builds name one folder for all of
# them (build-host-tools/), so the generators are built once and each cross build only checks
# that they are up to date; otherwise it is host-tools/ inside the cross build. Two cross builds
# that share the folder are built one after the other, not at the same time.
if(CMAKE_CROSSCOMPILING)
include(ExternalProject)
set(VELLANOR_HOST_TOOLS_DIR ${PROJECT_BINARY_DIR}/host-tools CACHE PATH
    "The native build of the generators a cross build runs")
set(HOST_LEVELGEN ${VELLANOR_HOST_TOOLS_DIR}/tools/levelgen/vellanor-levelgen)
set(HOST_ASSETGEN ${VELLANOR_HOST_TOOLS_DIR}/tools/assetgen/vellanor-assetgen)
# Under make, the generators are built by the same make (its jobs shared); otherwise by CMake.
if(CMAKE_GENERATOR MATCHES "Make")
  set(host_tools_build $(MAKE) vellanor-levelgen vellanor-assetgen)
else()
  set(host_tools_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target vellanor-levelgen
                       vellanor-assetgen)
endif()
ExternalProject_Add(vellanor_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${VELLANOR_HOST_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DVELLANOR_SDL=OFF -DVELLANOR_DIALOGS=OFF
             -DVELLANOR_TESTS=OFF -DVELLANOR_BENCH=OFF
  BUILD_COMMAND ${host_tools_build}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${HOST_LEVELGEN} ${HOST_ASSETGEN})
endif()

# vellanor_generator(VARIABLE name host_path): VARIABLE becomes what a build step runs and
# VARIABLE_DEPENDS what it depends on: the native tool's path and the host build in a cross
# build, the target `name` otherwise.
macro(vellanor_generator variable name host_path)
  if(CMAKE_CROSSCOMPILING)
    set(${variable} ${host_path})
    set(${variable}_DEPENDS vellanor_host_tools ${host_path})
  else()
    set(${variable} ${name})
    set(${variable}_DEPENDS ${name})
  endif()
endmacro()
