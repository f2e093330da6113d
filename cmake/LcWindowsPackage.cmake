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

# The installer's own test under Wine: the package is made afresh from what is built, then installed
# into a Wine of its own, run from there with nothing of the build on Wine's DLL path, and removed.
if(BUILD_TESTING AND CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME windows_package COMMAND ${lc_make_package})
    set_tests_properties(windows_package PROPERTIES FIXTURES_SETUP lc_windows_package LABELS e2e
                                                   TIMEOUT 600)
    # The Linux build's controller simulator plays the controller on a pseudo-terminal that the
    # Wine of the test sees as COM7.
    set(lc_simulator "")
    if(LC_HOST_BIN_DIR)
        set(lc_simulator ${LC_HOST_BIN_DIR}/light_controller_sim)
    endif()
    add_test(NAME windows_installer_test
             COMMAND ${PROJECT_SOURCE_DIR}/tests/install/windows_installer_test.sh
                     ${LC_WINDOWS_PACKAGE_DIR}/${LC_WINDOWS_PACKAGE_NAME}-setup.exe
                     ${LC_WINDOWS_PACKAGE_DIR}/${LC_WINDOWS_PACKAGE_NAME}.zip
                     ${PROJECT_VERSION} ${CMAKE_OBJDUMP} "${lc_simulator}")
    set_tests_properties(windows_installer_test PROPERTIES FIXTURES_REQUIRED lc_windows_package
                                                           LABELS e2e TIMEOUT 600)
endif()
