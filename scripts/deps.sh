# Sourced by scripts/run and scripts/test: installs the Debian packages the build needs, each only
# when dpkg says it is missing.
lc_install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# qt6-translations-l10n: Qt's own dialogs and buttons in Chinese.
LC_BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools
                   nlohmann-json3-dev libgl-dev libssl3 openssl fonts-noto-cjk socat
                   qt6-translations-l10n)

# What the tests need beyond the build: the accessibility test reads the window over the AT-SPI bus
# on a private X server and session bus, with the system Python's AT-SPI bindings.
LC_TEST_PACKAGES=(xvfb dbus at-spi2-core python3-pyatspi)
