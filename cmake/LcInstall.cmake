# Install layout. Everything the executable looks for is found relative to it, so an installed
# tree can be moved: the serial module beside the executable, the documents in the shipped-docs
# folder (share/light_controller/docs beside bin/, or docs/ beside the executable on Windows).
include(GNUInstallDirs)

if(WIN32)
    set(LC_DOCS_INSTALL_DIR ${CMAKE_INSTALL_BINDIR}/docs)
else()
    set(LC_DOCS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/light_controller/docs)
endif()

# A Qt without Qt SerialPort or Qt Charts builds none of the programs (see the top-level file).
foreach(program IN ITEMS light_controller_gui light_controller_cli)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
if(TARGET light_controller_serial)
    install(TARGETS light_controller_serial LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
                                            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${LC_DOCS_INSTALL_DIR})

if(UNIX AND NOT APPLE)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/light_controller_gui.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/light_controller_gui.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

if(WIN32 AND TARGET light_controller_gui)
    # Copies Qt's DLLs and plugins beside the executables (windeployqt). The window links no serial
    # library, so the command-line program and the serial module are named too: both load
    # Qt6SerialPort.dll, which a deployment of the window alone leaves out.
    set(lc_deploy_script ${PROJECT_BINARY_DIR}/deploy_light_controller.cmake)
    file(GENERATE OUTPUT ${lc_deploy_script} CONTENT "
include(\"${QT_DEPLOY_SUPPORT}\")
qt_deploy_runtime_dependencies(
    EXECUTABLE \"\${QT_DEPLOY_BIN_DIR}/$<TARGET_FILE_NAME:light_controller_gui>\"
    ADDITIONAL_EXECUTABLES \"\${QT_DEPLOY_BIN_DIR}/$<TARGET_FILE_NAME:light_controller_cli>\"
    ADDITIONAL_MODULES \"\${QT_DEPLOY_BIN_DIR}/$<TARGET_FILE_NAME:light_controller_serial>\"
    GENERATE_QT_CONF)
")
    install(SCRIPT ${lc_deploy_script})
    # Qt's own dialogs in the window's language: the program loads these from translations/
    # beside itself (on Linux from Qt's folder, which the package's dependency fills).
    set(lc_qt_translations ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS})
    install(FILES ${lc_qt_translations}/qtbase_zh_CN.qm DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
    install(FILES ${lc_qt_translations}/qtserialport_zh_CN.qm DESTINATION ${CMAKE_INSTALL_BINDIR}/translations
            OPTIONAL)
endif()

# Debian package: cpack -G DEB in a release build folder.
set(CPACK_PACKAGE_NAME light-controller-console)
set(CPACK_PACKAGE_VENDOR "light controller console developers")
set(CPACK_PACKAGE_CONTACT "light controller console developers <devnull@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Debug and configuration console for a four-channel light controller")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6serialport6 (>= 6.4), libqt6charts6 (>= 6.4), qt6-qpa-plugins, qt6-translations-l10n, libstdc++6, libc6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
