#!/usr/bin/env bash
# Installs the Windows installer silently into a Wine prefix made for this run, runs what it
# installed with nothing but the installed folder to load DLLs from, removes it silently and looks
# for anything left behind.
#   windows_installer_test.sh INSTALLER ZIP VERSION OBJDUMP [SIMULATOR]
# SIMULATOR is a Linux build's light_controller_sim; without it the run against a controller is
# left out.
set -euo pipefail
installer=$1 archive=$2 version=$3 objdump=$4 simulator=${5:-}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No .NET and HTML engines to offer, and no menu entries written into the Linux desktop's menus.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
unset WINEPATH DISPLAY WAYLAND_DISPLAY
simulator_pid=
cleanup() {
    [ -n "$simulator_pid" ] && kill "$simulator_pid" 2>/dev/null && wait "$simulator_pid" 2>/dev/null
    wineserver --kill 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
# One server for the whole run, started apart from ctest's output.
wineserver --persistent </dev/null >/dev/null 2>&1
wineboot --init </dev/null >/dev/null 2>&1

# Wine's own background processes start with the first program that needs them and keep its output
# open for as long as they run, so a program's output goes to a file, never to a pipe waited on.
run() {
    local status=0
    wine "$@" </dev/null >"$work/out" 2>&1 || status=$?
    out=$(tr -d '\r' <"$work/out")
    return $status
}

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\light-controller-console'
drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/Light Controller Console"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/视觉光源控制器调试工具"

run "$installer" /S || fail "silent install returned $? (installer of $(stat -c %s "$installer") bytes): $out"
[ -d "$folder" ] || fail "nothing installed in $folder"
for file in light_controller_gui.exe light_controller_cli.exe light_controller_serial.dll qt.conf \
            uninstall.exe docs/上位机使用说明.md docs/厂商通讯协议.txt translations/qtbase_zh_CN.qm \
            plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll \
            plugins/tls/qschannelbackend.dll; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
[ -f "$menu/视觉光源控制器调试工具.lnk" ] || fail "no Start-menu entry for the window"
# The manual's entry is named in the installer's language, which follows Wine's locale.
[ -f "$menu/使用说明.lnk" ] || [ -f "$menu/Manual.lnk" ] || fail "no Start-menu entry for the manual"

# Every DLL that a shipped program, module or plugin imports is in the folder or part of Windows.
# The loader would search the folder of the DLL's importer; Qt loads plugins by full path, and what
# they import in turn comes from the folder of the program.
system32=$drive_c/windows/system32
while IFS= read -r -d '' binary; do
    while read -r dll; do
        # API sets name no file: the system's loader maps them to its own DLLs.
        [[ ${dll,,} == api-ms-win-* || ${dll,,} == ext-ms-win-* ]] && continue
        [ -n "$(find "$folder" "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] ||
            fail "${binary#"$folder"/} imports $dll, which is neither installed nor part of Windows"
    done < <("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$folder" \( -iname '*.exe' -o -iname '*.dll' \) -print0)

# The programs start from the installed folder alone (no WINEPATH: unset above).
cli="$folder/light_controller_cli.exe"
run "$cli" --version || fail "light_controller_cli --version: $out"
[[ $out == *"light_controller_cli $version"* ]] || fail "light_controller_cli --version printed: $out"
WINEQT_QPA_PLATFORM=offscreen run "$folder/light_controller_gui.exe" --version ||
    fail "light_controller_gui --version: $out"
[[ $out == *"light_controller_gui $version"* ]] || fail "light_controller_gui --version printed: $out"

# The window's start, as far as Qt's loader tells it: the platform plugin from plugins\ of the
# folder, then the serial module. The window stays up then, so it is ended here.
WINEQT_QPA_PLATFORM=offscreen WINEQT_DEBUG_PLUGINS=1 WINEQT_FORCE_STDERR_LOGGING=1 \
    wine "$folder/light_controller_gui.exe" </dev/null >"$work/gui.log" 2>&1 &
gui_pid=$!
loaded() { grep -q "Console/$1\" loaded library" "$work/gui.log"; }
for _ in $(seq 300); do
    loaded light_controller_serial.dll && break
    kill -0 $gui_pid 2>/dev/null || break
    sleep 0.1
done
kill $gui_pid 2>/dev/null || true
wait $gui_pid 2>/dev/null || true
loaded plugins/platforms/qoffscreen.dll && loaded light_controller_serial.dll ||
    fail "the window did not load its platform plugin and serial module from the folder: $(cat "$work/gui.log")"

# Against the controller simulator, through the port Windows knows as COM7.
if [ -n "$simulator" ] && [ -x "$simulator" ]; then
    "$simulator" --link "$WINEPREFIX/dosdevices/com7" > "$work/sim.out" 2>"$work/sim.err" &
    simulator_pid=$!
    for _ in $(seq 50); do
        [ -L "$WINEPREFIX/dosdevices/com7" ] && break
        sleep 0.1
    done
    [ -L "$WINEPREFIX/dosdevices/com7" ] || fail "the simulator made no link: $(cat "$work/sim.err")"
    run "$cli" --port COM7 get all || fail "light_controller_cli --port COM7 get all: $out"
    grep -qx 'channels 4' <<<"$out" && grep -q '^brightness D [0-9]' <<<"$out" ||
        fail "light_controller_cli --port COM7 get all printed: $out"
else
    echo "No controller simulator given: the run against COM7 is left out."
fi

# The zip holds what the installer installs.
diff <(cd "$folder" && find . -type f ! -name uninstall.exe | sed 's|^\./||' | sort) \
     <(cmake -E tar tf "$archive" | grep -v '/$' | sed 's|^[^/]*/||' | sort) ||
    fail "the zip and the installed folder differ"

# The Programs list entry.
reg_value() {
    run reg query "$key" /v "$1" || true
    sed -n "s/^ *$1 *REG_[A-Z]* *//p" <<<"$out"
}
[ "$(reg_value DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(reg_value DisplayVersion)'"
for name in DisplayName Publisher InstallLocation EstimatedSize; do
    [ -n "$(reg_value "$name")" ] || fail "no $name in the Programs entry"
done
uninstall=$(reg_value QuietUninstallString)
[[ $uninstall == *'uninstall.exe" /S' ]] || fail "QuietUninstallString is '$uninstall'"
[[ $(reg_value UninstallString) == *uninstall.exe* ]] || fail "no UninstallString"

# Silent removal. The uninstaller runs a copy of itself from the temporary folder, so that it can
# delete its own file, and returns at once: the folder goes when the copy is done.
run "$folder/uninstall.exe" /S || fail "silent uninstall returned $?: $out"
for _ in $(seq 300); do
    [ -e "$folder" ] || break
    sleep 0.1
done
[ ! -e "$folder" ] || fail "left behind: $(cd "$folder" && find . | head)"
[ ! -e "$menu" ] || fail "left behind in the Start menu: $(ls "$menu")"
if run reg query "$key"; then
    fail "the Programs entry is still there"
fi
echo "Installed, ran and removed $(basename "$installer")."
