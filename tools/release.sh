#!/usr/bin/env bash
# Makes a release of the installer: builds the 32-bit program in a tree of its own (no tests) with the maker's
# settings, signs it and writes the release folder
#   <build root>/release/QZInstaller-<version>/
#     QZInstaller.exe            the program, signed (Authenticode, SHA-256) when the settings name a certificate
#     QZInstaller-<version>.zip  what the maker ships
#     SHA256SUMS                 the SHA-256 of every file of the folder
#     debug/QZInstaller.exe.debug  the program's debug information: keep it to read crash addresses, never ship it
#
# Usage: tools/release.sh [--test] [settings file]   (./run release calls it)
#   The settings file's path comes from the command line or from QZ_RELEASE_SETTINGS; its format is in the README
#   (section "Shipping the installer"). --test (or QZ_TEST_RELEASE=1) makes a test release: placeholder settings
#   are allowed, a settings file is optional, and the folder and zip are named ...-test.
# Environment: QZ_BUILD_ROOT moves the build root (default ./build); SOURCE_DATE_EPOCH dates the zip's entries
# (default: the time of the checkout's last commit).
#
# The executable is reproducible: the same commit builds to the same bytes (before signing) in any folder, so a
# signed release can be checked against a build of its commit (osslsigncode remove-signature gives the unsigned
# file back). Secrets (the certificate and its password) are never written to the output or put on a command line.
set -euo pipefail
umask 022

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_ROOT=${QZ_BUILD_ROOT:-$ROOT/build}
RELEASE_ROOT=$BUILD_ROOT/release
TREE=$RELEASE_ROOT/x86

fail() { printf 'release: %s\n' "$*" >&2; exit 1; }
say() { printf '\n== %s\n' "$*"; }

test_release=${QZ_TEST_RELEASE:-0}
settings_file=${QZ_RELEASE_SETTINGS:-}
while [ $# -gt 0 ]; do
    case "$1" in
        --test) test_release=1 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) fail "unknown option $1 (usage: ./run release [--test] [settings file])" ;;
        *) [ -n "${arg_file:-}" ] && fail "more than one settings file given: $arg_file, $1"
           arg_file=$1 ;;
    esac
    shift
done
[ -n "${arg_file:-}" ] && settings_file=$arg_file
if [ -z "$settings_file" ] && [ "$test_release" != 1 ]; then
    fail "no settings file: give its path (./run release <file>) or set QZ_RELEASE_SETTINGS; see the README, section \"Shipping the installer\" (a test release needs none: ./run release --test)"
fi

# --- The settings file: NAME=value lines; '#' starts a comment line; blank lines are skipped. Values are taken as
# written (surrounding blanks and one pair of surrounding double quotes removed), never evaluated. File paths are
# taken from the settings file's folder when relative.
BUILD_SETTINGS=(QZ_STORE_WEB_ADDRESS QZ_WEB_SITE_ADDRESS QZ_SUPPORT_EMAIL_ADDRESS QZ_DEFAULT_KEY_FILE
                QZ_CONNECTIVITY_PROBE_HOST)
SIGN_SETTINGS=(QZ_SIGN_PFX_FILE QZ_SIGN_PFX_VARIABLE QZ_SIGN_PASSWORD_FILE QZ_SIGN_PASSWORD_VARIABLE
               QZ_SIGN_TIMESTAMP_URL)
declare -A setting=()
settings_dir=$ROOT
if [ -n "$settings_file" ]; then
    [ -f "$settings_file" ] || fail "settings file not found: $settings_file"
    [ -r "$settings_file" ] || fail "settings file not readable: $settings_file"
    settings_dir=$(cd "$(dirname "$settings_file")" && pwd)
    n=0
    while IFS= read -r line || [ -n "$line" ]; do
        n=$((n + 1))
        line=${line%$'\r'}
        trimmed=${line#"${line%%[![:space:]]*}"}
        [ -z "$trimmed" ] && continue
        [ "${trimmed:0:1}" = "#" ] && continue
        [[ "$trimmed" == *=* ]] || fail "$settings_file:$n: not a NAME=value line"
        name=${trimmed%%=*}
        name=${name%"${name##*[![:space:]]}"}
        value=${trimmed#*=}
        value=${value#"${value%%[![:space:]]*}"}
        value=${value%"${value##*[![:space:]]}"}
        if [ ${#value} -ge 2 ] && [ "${value:0:1}" = '"' ] && [ "${value: -1}" = '"' ]; then
            value=${value:1:${#value}-2}
        fi
        known=0
        for k in "${BUILD_SETTINGS[@]}" "${SIGN_SETTINGS[@]}"; do [ "$k" = "$name" ] && known=1; done
        # Unknown names are refused rather than skipped: a misspelt name would otherwise leave a placeholder or
        # an unsigned program without a word.
        [ $known = 1 ] || fail "$settings_file:$n: unknown setting \"$name\" (the README lists the settings)"
        [ -n "${setting[$name]+set}" ] && fail "$settings_file:$n: $name is set twice"
        setting[$name]=$value
    done < "$settings_file"
fi

absolute() {  # a path from the settings file, taken from the file's folder when relative
    case "$1" in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$settings_dir" "$1" ;; esac
}

# --- Signing settings: the certificate (PKCS#12, .pfx) from a file or from an environment variable holding it in
# base64; its password from a file or an environment variable. Only the names are in the settings.
pfx_file="" password_file="" pfx_from="" work=""
cleanup() { [ -n "$work" ] && rm -rf "$work"; return 0; }
trap cleanup EXIT
[ -n "${setting[QZ_SIGN_PFX_FILE]:-}" ] && [ -n "${setting[QZ_SIGN_PFX_VARIABLE]:-}" ] &&
    fail "QZ_SIGN_PFX_FILE and QZ_SIGN_PFX_VARIABLE are both set: name the certificate once"
[ -n "${setting[QZ_SIGN_PASSWORD_FILE]:-}" ] && [ -n "${setting[QZ_SIGN_PASSWORD_VARIABLE]:-}" ] &&
    fail "QZ_SIGN_PASSWORD_FILE and QZ_SIGN_PASSWORD_VARIABLE are both set: name the password once"
if [ -n "${setting[QZ_SIGN_PFX_FILE]:-}${setting[QZ_SIGN_PFX_VARIABLE]:-}" ]; then
    command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (./run release installs it)"
    work=$(umask 077 && mktemp -d "${TMPDIR:-/tmp}/qz-release.XXXXXX")
    if [ -n "${setting[QZ_SIGN_PFX_FILE]:-}" ]; then
        pfx_file=$(absolute "${setting[QZ_SIGN_PFX_FILE]}")
        [ -r "$pfx_file" ] || fail "certificate file not found or not readable: $pfx_file (QZ_SIGN_PFX_FILE)"
        pfx_from="file $pfx_file"
    else
        var=${setting[QZ_SIGN_PFX_VARIABLE]}
        [[ "$var" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || fail "QZ_SIGN_PFX_VARIABLE: \"$var\" is not a variable name"
        [ -n "${!var:-}" ] || fail "the environment variable $var (QZ_SIGN_PFX_VARIABLE) is not set or empty"
        pfx_file=$work/certificate.pfx
        (umask 077 && printf '%s' "${!var}" | base64 -d > "$pfx_file" 2>/dev/null) ||
            fail "the environment variable $var (QZ_SIGN_PFX_VARIABLE) does not hold a base64-encoded certificate"
        pfx_from="environment variable $var"
    fi
    password_file=$work/password
    if [ -n "${setting[QZ_SIGN_PASSWORD_FILE]:-}" ]; then
        password_file=$(absolute "${setting[QZ_SIGN_PASSWORD_FILE]}")
        [ -r "$password_file" ] || fail "password file not found or not readable: $password_file (QZ_SIGN_PASSWORD_FILE)"
    elif [ -n "${setting[QZ_SIGN_PASSWORD_VARIABLE]:-}" ]; then
        var=${setting[QZ_SIGN_PASSWORD_VARIABLE]}
        [[ "$var" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || fail "QZ_SIGN_PASSWORD_VARIABLE: \"$var\" is not a variable name"
        [ -n "${!var+set}" ] || fail "the environment variable $var (QZ_SIGN_PASSWORD_VARIABLE) is not set"
        (umask 077 && printf '%s' "${!var}" > "$password_file")
    else
        (umask 077 && : > "$password_file")  # a certificate without a password
    fi
elif [ -n "${setting[QZ_SIGN_PASSWORD_FILE]:-}${setting[QZ_SIGN_PASSWORD_VARIABLE]:-}${setting[QZ_SIGN_TIMESTAMP_URL]:-}" ]; then
    fail "a password or time-stamp server is set, but no certificate (QZ_SIGN_PFX_FILE or QZ_SIGN_PFX_VARIABLE)"
fi

# --- The date the zip's entries carry (the executable carries none).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null) ||
        fail "SOURCE_DATE_EPOCH is not set and $ROOT is not a git checkout to take the last commit's time from"
fi
[[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH must be seconds since 1970: $SOURCE_DATE_EPOCH"
export SOURCE_DATE_EPOCH

# --- Build: a fresh tree every time, so no setting lingers from an earlier release in the CMake cache. No
# compiler cache either: the release is compiled from its sources alone.
cmake_args=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686.cmake" -DCMAKE_BUILD_TYPE=Release
            -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_FUZZ=OFF -DQZ_BUILD_BENCH=OFF)
[ "$test_release" = 1 ] || cmake_args+=(-DQZ_REFUSE_PLACEHOLDER_SETTINGS=ON)
for k in "${BUILD_SETTINGS[@]}"; do
    [ -n "${setting[$k]+set}" ] || continue
    v=${setting[$k]}
    [ "$k" = QZ_DEFAULT_KEY_FILE ] && { v=$(absolute "$v"); [ -r "$v" ] || fail "key file not found or not readable: $v ($k)"; }
    cmake_args+=("-D$k=$v")
done
say "configuring the release tree $TREE${settings_file:+ with the settings of $settings_file}"
rm -rf "$TREE"
env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER \
    cmake -S "$ROOT" -B "$TREE" -G Ninja "${cmake_args[@]}" || fail "the release tree could not be configured (above)"
say "building the 32-bit program"
cmake --build "$TREE" --target QZInstaller -j"$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$TREE/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $TREE/CMakeCache.txt"
name=QZInstaller-$version
[ "$test_release" = 1 ] && name=$name-test
out=$RELEASE_ROOT/$name
rm -rf "$out"
mkdir -p "$out/debug"
cp "$TREE/bin/QZInstaller.exe.debug" "$out/debug/"

# --- Sign (Authenticode, SHA-256 digest), time-stamped by the RFC 3161 server when one is set.
signed="NOT SIGNED (the settings name no certificate)"
stamped=""
if [ -n "$pfx_file" ]; then
    say "signing with the certificate from the $pfx_from"
    sign_args=(sign -pkcs12 "$pfx_file" -readpass "$password_file" -h sha256 -n "Instalador QZ Componentes")
    site=${setting[QZ_WEB_SITE_ADDRESS]:-}
    [ -n "$site" ] && sign_args+=(-i "$site")
    url=${setting[QZ_SIGN_TIMESTAMP_URL]:-}
    [ -n "$url" ] && sign_args+=(-ts "$url")
    if ! osslsigncode "${sign_args[@]}" -in "$TREE/bin/QZInstaller.exe" -out "$out/QZInstaller.exe" \
            </dev/null >"$work/sign.log" 2>&1; then
        cat "$work/sign.log" >&2
        rm -rf "$out"
        if [ -n "$url" ]; then
            fail "signing failed (above); with a time-stamp server set, a failed time stamp fails the release: try again later, or set another server in QZ_SIGN_TIMESTAMP_URL"
        fi
        fail "signing failed (above): check the certificate and its password"
    fi
    subject=$(openssl pkcs12 -in "$pfx_file" -passin "file:$password_file" -nokeys -clcerts 2>/dev/null |
              openssl x509 -noout -subject -nameopt oneline 2>/dev/null || true)
    signed="signed${subject:+ by ${subject#subject=}}, SHA-256"
    if [ -n "$url" ]; then
        stamped="time-stamped by $url"
    else
        stamped="NOT TIME-STAMPED (no QZ_SIGN_TIMESTAMP_URL): the signature stops being valid when the certificate expires"
    fi
else
    cp "$TREE/bin/QZInstaller.exe" "$out/"
fi

# --- The zip of what ships, with fixed entry dates and no extra attributes, so the same files give the same zip.
stage=$RELEASE_ROOT/.stage
rm -rf "$stage"
mkdir -p "$stage"
cp "$out/QZInstaller.exe" "$stage/"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/QZInstaller.exe"
(cd "$stage" && TZ=UTC zip -X -q "$out/$name.zip" QZInstaller.exe)
rm -rf "$stage"
(cd "$out" && sha256sum QZInstaller.exe "$name.zip" debug/QZInstaller.exe.debug > SHA256SUMS)

say "release $name"
printf 'folder:  %s\n' "$out"
printf 'program: QZInstaller.exe, %s bytes, 32-bit, %s\n' "$(stat -c %s "$out/QZInstaller.exe")" "$signed"
[ -n "$stamped" ] && printf 'time stamp: %s\n' "$stamped"
printf 'ships:   %s.zip\n' "$name"
printf 'keep:    debug/QZInstaller.exe.debug (debug information, not for shipping)\n'
printf 'sums:    SHA256SUMS\n'
[ "$test_release" = 1 ] && printf 'TEST RELEASE: not for shipping\n'
exit 0
