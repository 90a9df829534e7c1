# The runtime as a library for other programs: its public headers, the static libraries of the
# runtime, the platform layer and the BMP writer, and a CMake package, so that another project
# says find_package(VellanorRuntime) and links VellanorRuntime::runtime. Installed only on
# request, apart from the game (which make install and the Debian package hold):
#   cmake --install BUILD --component VellanorRuntime --prefix DIR
# The libraries' include root is VELLANOR_INCLUDE_ROOT (the top CMakeLists.txt).
include(CMakePackageConfigHelpers)

set(VELLANOR_PACKAGE_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/vellanor)
set(VELLANOR_PACKAGE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VellanorRuntime)

# The names a program links, in the tree as from the package.
add_library(VellanorRuntime::runtime ALIAS vellanor_runtime)
add_library(VellanorRuntime::platform ALIAS vellanor_platform)
add_library(VellanorRuntime::bmp_writer ALIAS vellanor_tool_common)
set_target_properties(vellanor_runtime PROPERTIES EXPORT_NAME runtime)
set_target_properties(vellanor_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(vellanor_tool_common PROPERTIES EXPORT_NAME bmp_writer)

set(VELLANOR_PACKAGE_TARGETS vellanor_runtime vellanor_platform vellanor_tool_common)
get_property(VELLANOR_PACKAGE_PEERS GLOBAL PROPERTY VELLANOR_PLATFORM_PEERS)
if("sdl" IN_LIST VELLANOR_PACKAGE_PEERS)
  list(APPEND VELLANOR_PACKAGE_TARGETS vellanor_icon) # the SDL window's icon
  set_target_properties(vellanor_icon PROPERTIES EXPORT_NAME icon)
endif()

install(TARGETS ${VELLANOR_PACKAGE_TARGETS} EXPORT VellanorRuntimeTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT VellanorRuntime EXCLUDE_FROM_ALL)
install(EXPORT VellanorRuntimeTargets NAMESPACE VellanorRuntime::
        DESTINATION ${VELLANOR_PACKAGE_CMAKE_DIR} COMPONENT VellanorRuntime EXCLUDE_FROM_ALL)

# The public headers: the command set's families, the platform contract a program opens its own
# windows through, and the BMP writer.
set(VELLANOR_PUBLIC_HEADERS
    runtime/core/arrays.h runtime/core/memory.h runtime/core/process.h runtime/core/strings.h
    runtime/dialogs/dialogs.h runtime/keyboard/keyboard.h runtime/screen/screen.h
    runtime/sound/sound.h platform/platform.h tools/common/bmp_writer.h)
foreach(header ${VELLANOR_PUBLIC_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header}
          DESTINATION ${VELLANOR_PACKAGE_INCLUDE_DIR}/${folder}
          COMPONENT VellanorRuntime EXCLUDE_FROM_ALL)
endforeach()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VellanorRuntimeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VellanorRuntimeConfig.cmake INSTALL_DESTINATION ${VELLANOR_PACKAGE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VellanorRuntimeConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VellanorRuntimeConfig.cmake
              ${PROJECT_BINARY_DIR}/VellanorRuntimeConfigVersion.cmake
        DESTINATION ${VELLANOR_PACKAGE_CMAKE_DIR} COMPONENT VellanorRuntime EXCLUDE_FROM_ALL)
