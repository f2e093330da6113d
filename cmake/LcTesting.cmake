# lc_add_test(NAME n SOURCES s... LIBS l... LABELS unit|widget|e2e [WIDGETS] [RUNNER command...])
# One Qt Test executable per unit. Widget tests run on the offscreen platform so they need no display.
# A RUNNER command starts the test program (its last arguments) after preparing what it needs.
function(lc_add_test)
    cmake_parse_arguments(T "WIDGETS" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;RUNNER" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    if(T_RUNNER)
        # Behind a runner the test program is no longer the command, so its emulator is named here.
        add_test(NAME ${T_NAME} COMMAND ${T_RUNNER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${T_NAME}>)
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(env "QT_QPA_PLATFORM=offscreen;LC_BIN_DIR=${PROJECT_BINARY_DIR}/bin" ${LC_WINE_TEST_ENVIRONMENT})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# Windows tests built here run under Wine (the toolchain's emulator), which hands a program no QT_*
# variable of ours (WINEQT_X arrives as QT_X), sends Qt's messages and the test results to the
# debugger unless told otherwise, and finds DLLs only on its own path.
set(LC_WINE_TEST_ENVIRONMENT)
if(WIN32 AND CMAKE_CROSSCOMPILING)
    # Wine itself, through a file for its output (see the script).
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/under_wine.sh)
    # Beside Qt6Core.dll lie Qt's other DLLs and the compiler's runtime; nothing else is shared (our
    # libraries are static, and the serial module sits beside the program that loads it).
    get_target_property(lc_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(lc_qt_bin "${lc_qt_core}" DIRECTORY)
    string(REPLACE "/" "\\" lc_wine_path "Z:${lc_qt_bin}")
    # The offscreen platform of Qt for Windows reads fonts from one folder. A Windows machine has
    # Latin faces beside the CJK one the window's texts need, and the window's layout is measured
    # with them, so the folder holds both kinds: links to the faces the Linux tests use.
    set(lc_font_dir ${PROJECT_BINARY_DIR}/test-fonts)
    file(MAKE_DIRECTORY ${lc_font_dir})
    foreach(face IN ITEMS "Noto Sans CJK SC" "Noto Sans CJK SC:bold" "DejaVu Sans" "DejaVu Sans:bold"
                          "DejaVu Sans Mono" "DejaVu Sans Mono:bold")
        execute_process(COMMAND fc-match -f "%{file}" "${face}" OUTPUT_VARIABLE lc_font ERROR_QUIET)
        if(lc_font)
            get_filename_component(lc_font_name "${lc_font}" NAME)
            file(CREATE_LINK "${lc_font}" "${lc_font_dir}/${lc_font_name}" SYMBOLIC)
        endif()
    endforeach()
    string(REPLACE "/" "\\" lc_font_dir "Z:${lc_font_dir}")
    set(LC_WINE_TEST_ENVIRONMENT
        "WINEPATH=${lc_wine_path}"
        "WINEQT_QPA_PLATFORM=offscreen"
        "WINEQT_QPA_FONTDIR=${lc_font_dir}"
        "WINEQT_FORCE_STDERR_LOGGING=1")
endif()
