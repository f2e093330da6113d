# Installs the build into a fresh prefix and checks that everything the executable looks for
# relative to itself is there.
set(prefix ${BUILD_DIR}/install-layout-test)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
    bin/light_controller_gui
    bin/light_controller_cli
    bin/light_controller_serial.so
    share/light_controller/docs/上位机使用说明.md
    share/light_controller/docs/厂商通讯协议.txt
    share/applications/light_controller_gui.desktop
    share/icons/hicolor/scalable/apps/light_controller_gui.svg)
foreach(file IN LISTS expected)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "missing from the installed tree: ${file}")
    endif()
endforeach()
file(REMOVE_RECURSE ${prefix})
