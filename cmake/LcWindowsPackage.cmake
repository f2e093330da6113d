# What an operator installs on Windows: `cmake --build <dir> --target windows_package` installs the
# build into a folder of its own and makes an installer (NSIS's makensis) and a zip of that folder
# in <dir>/package. Needs the install rules of LcInstall.cmake, which come first.
find_program(LC_MAKENSIS makensis)
if(NOT LC_MAKENSIS)
    message(STATUS "Without makensis: no windows_package target (on Debian: nsis)")
    return()
endif()

set(LC_WINDOWS_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
set(LC_WINDOWS_PACKAGE_NAME light-controller-console-${PROJECT_VERSION}-win64)
set(lc_make_package ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DOUT_DIR=${LC_WINDOWS_PACKAGE_DIR}
    -DVERSION=${PROJECT_VERSION} -DPUBLISHER=${CPACK_PACKAGE_VENDOR} -DMAKENSIS=${LC_MAKENSIS}
    -P ${PROJECT_SOURCE_DIR}/packaging/windows/make_package.cmake)
add_custom_target(windows_package COMMAND ${lc_make_package} USES_TERMINAL VERBATIM)
foreach(target IN ITEMS light_controller_gui light_controller_cli light_controller_serial)
    if(TARGET ${target})
        add_dependencies(windows_package ${target})
    endif()
endforeach()
