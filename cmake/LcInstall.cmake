# Install layout. Everything the executable looks for is found relative to it, so an installed
# tree can be moved: the serial module beside the executable, the documents in the shipped-docs
# folder (share/light_controller/docs beside bin/, or docs/ beside the executable on Windows).
include(GNUInstallDirs)

if(WIN32)
    set(LC_DOCS_INSTALL_DIR ${CMAKE_INSTALL_BINDIR}/docs)
else()
    set(LC_DOCS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/light_controller/docs)
endif()

install(TARGETS light_controller_gui light_controller_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS light_controller_serial LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
                                        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${LC_DOCS_INSTALL_DIR})

if(UNIX AND NOT APPLE)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/light_controller_gui.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/light_controller_gui.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

if(WIN32)
    # The folder carries its own Qt. A Qt Base without windeployqt (the cross-built SDK) leaves
    # Qt's deployment functions nothing to run, so the DLLs and plugins are named here: what the
    # programs, the serial module and these plugins import (x86_64-w64-mingw32-objdump -p), which
    # the installer's test checks against a fresh Windows. The command-line program and the
    # module need Qt Core only; Gui, Widgets and Network come with the window.
    set(lc_qt_dlls Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network)
    # The window on screen and, for headless checks, off it; the native look; https for the notice
    # client through the system's own TLS.
    set(lc_qt_plugins platforms Qt6::QWindowsIntegrationPlugin
                      platforms Qt6::QOffscreenIntegrationPlugin
                      styles Qt6::QWindowsVistaStylePlugin
                      tls Qt6::QSchannelBackendPlugin)
    set(lc_shipped_binaries)
    foreach(dll IN LISTS lc_qt_dlls)
        install(FILES $<TARGET_FILE:${dll}> DESTINATION ${CMAKE_INSTALL_BINDIR})
        list(APPEND lc_shipped_binaries ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${dll}>)
    endforeach()
    while(lc_qt_plugins)
        list(POP_FRONT lc_qt_plugins kind plugin)
        install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${CMAKE_INSTALL_BINDIR}/plugins/${kind})
        list(APPEND lc_shipped_binaries ${CMAKE_INSTALL_BINDIR}/plugins/${kind}/$<TARGET_FILE_NAME:${plugin}>)
    endwhile()
    if(MINGW)
        # GCC's runtime, which Qt's MinGW builds keep beside Qt's own DLLs.
        get_target_property(lc_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
        get_filename_component(lc_qt_bin "${lc_qt_core_dll}" DIRECTORY)
        foreach(dll IN ITEMS libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
            install(FILES ${lc_qt_bin}/${dll} DESTINATION ${CMAKE_INSTALL_BINDIR})
            list(APPEND lc_shipped_binaries ${CMAKE_INSTALL_BINDIR}/${dll})
        endforeach()
    elseif(MSVC)
        set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
        include(InstallRequiredSystemLibraries)
    endif()
    # Names the folder itself as Qt's prefix, so Qt finds its plugins in plugins\ here by what the
    # folder says rather than by its guess from where Qt6Core.dll lies, and looks nowhere outside it.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Release DLLs of a MinGW Qt carry their debugging sections, most of their size; --strip takes
    # them out of these copies as it does for the programs.
    if(CMAKE_STRIP)
        install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
    foreach(file IN ITEMS ${lc_shipped_binaries})
        execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()")
    endif()

    # Qt's own dialogs in the window's language: the program loads these from translations/
    # beside itself (on Linux from Qt's folder, which the package's dependency fills). A Qt built
    # without its catalogues, as the SDK is, takes Debian's (qt6-translations-l10n): they are the
    # same for every platform of the version.
    find_file(LC_QTBASE_ZH_CN_QM qtbase_zh_CN.qm
              PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(LC_QTBASE_ZH_CN_QM)
        install(FILES ${LC_QTBASE_ZH_CN_QM} DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
        # The build's programs find it the same way, so they speak as the installed ones do.
        file(COPY ${LC_QTBASE_ZH_CN_QM} DESTINATION ${PROJECT_BINARY_DIR}/bin/translations)
    else()
        message(WARNING "No qtbase_zh_CN.qm: Qt's dialogs stay in English (on Debian: qt6-translations-l10n)")
    endif()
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
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), qt6-qpa-plugins, qt6-translations-l10n, libstdc++6, libc6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/LcWindowsPackage.cmake)
endif()
