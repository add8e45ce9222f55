#!/usr/bin/env bash
# Installs everything the build and the tests need from Debian's packages and
# creates the project's private 32-bit Wine prefix with the null graphics
# driver. Idempotent: what is already there is skipped.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export DEBIAN_FRONTEND=noninteractive

# sqlite3: the end-to-end tests read the receiver's database with it.
# curl: the end-to-end test of the disclosure answer reads the console's
# third-party export with it.
# python3: the modem simulator of the tests.
# clang, lld, llvm and Wine's Windows headers (libwine-dev) build and link
# the MSVC-convention test host against lib/TALYFRM2.lib; llvm-dlltool
# writes that import library. clang's runtime libraries (libFuzzer, the
# sanitizers) build the native fuzzers of the text routines.
# libssl-dev: the receiver's TLS (HTTPS registrations, the console over TLS);
# nginx: the test of the receiver behind a reverse proxy terminating TLS.
# openssl: the HTTPS tests and the main command make certificates and pins with it.
# systemd: systemd-analyze verifies the receiver's service unit; logrotate
# checks and runs its rotation snippet; groff-base renders its manual page.
# clang-format and clang-tidy: the format_check and naming_check tests.
packages=(cmake make g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
          binutils-mingw-w64-i686 mingw-w64-i686-dev googletest
          wine wine32:i386 fonts-wine xvfb
          libsqlite3-dev libasio-dev sqlite3 python3 curl
          cups cups-client printer-driver-cups-pdf poppler-utils libcups2:i386
          clang lld llvm libwine-dev:i386 libclang-rt-14-dev
          libcpp-httplib-dev nlohmann-json3-dev libjs-chart.js libsodium-dev libpqxx-dev postgresql
          chromium chromium-driver python3-selenium
          libssl-dev nginx openssl
          systemd logrotate groff-base
          clang-format clang-tidy)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    # Other installs may hold the package lock: wait for it, and retry a
    # run that still lost the race.
    apt_get() {
        local attempt
        for attempt in 1 2 3 4 5; do
            $sudo apt-get -o DPkg::Lock::Timeout=300 "$@" && return 0
            echo "setup: apt-get $1 failed (attempt $attempt), retrying" >&2
            sleep 10
        done
        return 1
    }
    apt_get update -q
    apt_get install -y -q --no-install-recommends "${missing[@]}"
fi

# The private prefix: 32-bit, no Mono/Gecko prompts, null graphics driver so
# that dialogs run without a display. TALLYFORM_GRAPHICS=x11 with
# TALLYFORM_WINEPREFIX makes a second prefix for runs on a real display.
export WINEPREFIX="${TALLYFORM_WINEPREFIX:-$top/.wine}"
graphics="${TALLYFORM_GRAPHICS:-null}"
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stamp="$WINEPREFIX/.tallyform-ready"
if [ ! -f "$stamp" ]; then
    echo "setup: creating Wine prefix $WINEPREFIX"
    ( unset DISPLAY; wineboot -i >/dev/null 2>&1 || true )
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics" /f >/dev/null 2>&1
    wineserver -w
    touch "$stamp"
fi

# Debian's Wine looks for its own fonts (the dialog font "MS Sans Serif",
# Tahoma, Marlett for the caption buttons) elsewhere than fonts-wine puts
# them; it finds them in the prefix's font folder. Without them the screens
# would be laid out with another font's metrics.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
added=0
for font in /usr/share/wine/fonts/*; do
    [ -e "$font" ] || continue
    if [ ! -e "$fonts/${font##*/}" ]; then
        cp "$font" "$fonts/"
        added=1
    fi
done
if [ "$added" -eq 1 ] && ! wineserver -k0 2>/dev/null; then
    # Let Wine take in the new fonts now rather than in the first test.
    ( unset DISPLAY; wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true )
    wineserver -w
fi
