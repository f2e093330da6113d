; Installer of the console for 64-bit Windows. packaging/windows/make_package.cmake runs makensis on
; this file with the folder to pack (what `cmake --install` puts in bin\) and what CMake knows:
;   VERSION       the project's version
;   PUBLISHER     the vendor the Debian package names too
;   STAGE_DIR     the folder whose contents become the installation folder
;   OUT_FILE      the installer to write
;   FILE_LIST     Delete and RMDir lines for exactly what STAGE_DIR holds
;   INSTALLED_KB  STAGE_DIR's size in KiB, for the Programs list
; Silent: `setup.exe /S` installs (`/D=C:\some\folder` as the last argument picks the folder),
; `uninstall.exe /S` removes it.

; A 64-bit installer for 64-bit programs: it writes to the 64-bit Program Files and registry, and
; 32-bit Windows refuses it outright.
Target amd64-unicode
SetCompressor /SOLID lzma
SetCompressorDictSize 64
ManifestDPIAware true
RequestExecutionLevel admin

!include MUI2.nsh

!define PRODUCT "视觉光源控制器调试工具"
!define GUI_EXE "light_controller_gui.exe"
!define MANUAL "docs\上位机使用说明.md"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\light-controller-console"
!define MENU_DIR "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUT_FILE}"
; An ASCII path without surprises for scripts that call the command-line program.
InstallDir "$PROGRAMFILES64\Light Controller Console"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} 安装程序"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one a system in neither language gets.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString MANUAL_LINK ${LANG_SIMPCHINESE} "使用说明"
LangString MANUAL_LINK ${LANG_ENGLISH} "Manual"

Section
    SetOutPath "$INSTDIR"
    File /r "${STAGE_DIR}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    SetShellVarContext all
    CreateDirectory "${MENU_DIR}"
    CreateShortcut "${MENU_DIR}\${PRODUCT}.lnk" "$INSTDIR\${GUI_EXE}"
    CreateShortcut "${MENU_DIR}\$(MANUAL_LINK).lnk" "$INSTDIR\${MANUAL}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${GUI_EXE}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_KB}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    SetShellVarContext all
    Delete "${MENU_DIR}\${PRODUCT}.lnk"
    Delete "${MENU_DIR}\使用说明.lnk"
    Delete "${MENU_DIR}\Manual.lnk"
    RMDir "${MENU_DIR}"

    ; Only what the installer put there: the folder may have been one that held other files, and a
    ; notice_config.json placed beside the program stays with the folder. The folder goes last, so
    ; its absence tells that the rest is done.
    !include "${FILE_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
