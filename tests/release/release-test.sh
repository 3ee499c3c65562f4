#!/usr/bin/env bash
# The release, end to end (ctest runs it inside ./run test's Wine prefix and X session):
# - settings the release refuses, before anything is built;
# - two releases of the same sources from two source folders of different paths, each built in its own tree
#   (no compiler cache, so no object can come from the other build): their executables and debug files are the
#   same bytes before signing, and each signed one gives its unsigned build back when the signature is removed;
# - signing with a throwaway certificate made here (openssl), checked by osslsigncode verify: one release with
#   the certificate from a file and the password from an environment variable, time-stamped by a local RFC 3161
#   server; the other, a test release, the other way round and without a time stamp, which it says;
# - neither the password nor the certificate reaches the output;
# - the release folders' contents, SHA256SUMS and zip; the PE facts (tests/release/check-program.py);
# - the signed 32-bit program runs under Wine (its /? usage).
# Usage: release-test.sh <source folder> <work folder>
set -euo pipefail
SRC=$(cd "$1" && pwd)
WORK=$2
HERE=$SRC/tests/release
WINE=${QZ_WINE:-/usr/lib/wine/wine64}
failures=0

fault() { printf 'FAULT: %s\n' "$*"; failures=$((failures + 1)); }
note() { printf -- '-- %s\n' "$*"; }

rm -rf "$WORK"
mkdir -p "$WORK/tmp" "$WORK/secrets"
WORK=$(cd "$WORK" && pwd)
RELEASE_TMP=$WORK/tmp
unset QZ_RELEASE_SETTINGS QZ_TEST_RELEASE QZ_BUILD_ROOT
version=$(sed -n 's/^project(QZInstaller VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
[ -n "$version" ] || { echo "no project version in $SRC/CMakeLists.txt"; exit 1; }
export SOURCE_DATE_EPOCH=1700000000

# --- Two source folders of different paths (the second deeper and longer), as two checkouts would be.
copy_sources() {
    mkdir -p "$1"
    (cd "$SRC" && tar --exclude=./build --exclude='./build-*' --exclude=./.git -cf - .) | tar -C "$1" -xf -
}
ONE=$WORK/one
TWO=$WORK/second-checkout/of/the/same/commit
copy_sources "$ONE"
copy_sources "$TWO"

# --- A throwaway code-signing certificate, and a time-stamp authority, made for this run.
cd "$WORK/secrets"
PASSWORD="pfx pass $RANDOM$RANDOM!"
openssl req -x509 -newkey rsa:2048 -sha256 -days 3 -nodes -subj "/CN=QZ Release Test Signer/O=QZ Test" \
    -addext keyUsage=critical,digitalSignature -addext extendedKeyUsage=codeSigning \
    -keyout signer.key -out signer.crt 2>/dev/null
openssl pkcs12 -export -inkey signer.key -in signer.crt -out signer.pfx -passout "pass:$PASSWORD"
PFX_BASE64=$(base64 -w0 signer.pfx)
printf '%s\n' "$PASSWORD" > password.txt
openssl req -x509 -newkey rsa:2048 -sha256 -days 3 -nodes -subj "/CN=QZ Release Test Time Stamps" \
    -addext keyUsage=critical,digitalSignature -addext extendedKeyUsage=critical,timeStamping \
    -keyout tsa.key -out tsa.crt 2>/dev/null
cat > tsa.cnf <<EOF
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
dir = $WORK/secrets
serial = \$dir/tsa-serial
crypto_device = builtin
signer_cert = \$dir/tsa.crt
signer_key = \$dir/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.55555.1
digests = sha256
accuracy = secs:1
ordering = yes
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
echo 01 > tsa-serial
python3 "$HERE/timestamp-server.py" "$WORK/secrets/tsa.cnf" "$WORK/tsa-port" 2>"$WORK/tsa.log" &
tsa_pid=$!
trap 'kill $tsa_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$WORK/tsa-port" ] && break; sleep 0.1; done
[ -s "$WORK/tsa-port" ] || { cat "$WORK/tsa.log"; echo "the time-stamp server did not start"; exit 1; }
TSA_URL=http://127.0.0.1:$(cat "$WORK/tsa-port")/

printf 'Chave de teste da versão %s\n' "$RANDOM" > "$WORK/secrets/key.txt"
maker_settings() {  # the maker's settings, with the signing lines given
    cat <<EOF
# The maker's settings (release test)
QZ_STORE_WEB_ADDRESS=www.loja-de-teste.com.br
QZ_WEB_SITE_ADDRESS = "https://www.loja-de-teste.com.br"
QZ_SUPPORT_EMAIL_ADDRESS=suporte@loja-de-teste.com.br
QZ_DEFAULT_KEY_FILE=secrets/key.txt

EOF
    printf '%s\n' "$@"
}

release() {  # log source-folder args...: runs the release script of a source folder, its build root inside
    local log=$1 folder=$2
    shift 2
    set +e
    env TMPDIR="$RELEASE_TMP" QZ_BUILD_ROOT="$folder/build" bash "$folder/tools/release.sh" "$@" \
        </dev/null >"$log" 2>&1
    local rc=$?
    set -e
    return $rc
}

# --- Refusals: each is refused with its message and leaves no release folder.
refusal() {  # description expected-text settings-text [args...]
    local what=$1 expected=$2 text=$3
    shift 3
    printf '%s\n' "$text" > "$WORK/refused.conf"
    rm -rf "$ONE/build/release"
    if release "$WORK/refused.log" "$ONE" "$@"; then
        fault "refusal ($what): the release went ahead"
    elif ! grep -qF -- "$expected" "$WORK/refused.log"; then
        fault "refusal ($what): no \"$expected\" in its output:"; cat "$WORK/refused.log"
    elif compgen -G "$ONE/build/release/QZInstaller-*" >/dev/null; then
        fault "refusal ($what): a release folder was left"
    else
        note "refused as expected: $what"
    fi
}
refusal "no settings file" "no settings file"  ""
refusal "a misspelt setting" 'unknown setting "QZ_STORE_WEB_ADRESS"' "QZ_STORE_WEB_ADRESS=www.x.com.br" "$WORK/refused.conf"
refusal "a line that is no setting" "refused.conf:2: not a NAME=value line" $'# comment\nQZ_STORE_WEB_ADDRESS' "$WORK/refused.conf"
refusal "a setting given twice" "QZ_STORE_WEB_ADDRESS is set twice" \
    $'QZ_STORE_WEB_ADDRESS=a.com.br\nQZ_STORE_WEB_ADDRESS=b.com.br' "$WORK/refused.conf"
refusal "the certificate's variable not set" "QZ_RELEASE_TEST_NO_SUCH_VARIABLE (QZ_SIGN_PFX_VARIABLE) is not set" \
    "QZ_SIGN_PFX_VARIABLE=QZ_RELEASE_TEST_NO_SUCH_VARIABLE" --test "$WORK/refused.conf"
refusal "a password but no certificate" "no certificate" "QZ_SIGN_PASSWORD_FILE=secrets/password.txt" "$WORK/refused.conf"
refusal "placeholder settings (the published key, the .example support address)" \
    "RELEASE WITH PLACEHOLDER SETTINGS REFUSED" \
    $'QZ_STORE_WEB_ADDRESS=www.loja.com.br\nQZ_WEB_SITE_ADDRESS=https://www.loja.com.br' "$WORK/refused.conf"
grep -q "QZ_SUPPORT_EMAIL_ADDRESS=suporte@qzcomponentes.example" "$WORK/refused.log" &&
    grep -q "QZ_DEFAULT_KEY_FILE=.*(the published key)" "$WORK/refused.log" ||
    fault "the placeholder refusal does not name the support address and the published key"

# --- The two releases.
maker_settings "QZ_SIGN_PFX_FILE=secrets/signer.pfx" "QZ_SIGN_PASSWORD_VARIABLE=QZ_TEST_PFX_PASSWORD" \
               "QZ_SIGN_TIMESTAMP_URL=$TSA_URL" > "$WORK/one.conf"
maker_settings "QZ_SIGN_PFX_VARIABLE=QZ_TEST_PFX" "QZ_SIGN_PASSWORD_FILE=$WORK/secrets/password.txt" > "$WORK/two.conf"
export QZ_TEST_PFX_PASSWORD=$PASSWORD QZ_TEST_PFX=$PFX_BASE64
note "release one: $ONE"
release "$WORK/one.log" "$ONE" "$WORK/one.conf" || { cat "$WORK/one.log"; fault "release one failed"; exit 1; }
note "release two (a test release): $TWO"
QZ_RELEASE_SETTINGS=$WORK/two.conf release "$WORK/two.log" "$TWO" --test ||
    { cat "$WORK/two.log"; fault "release two failed"; exit 1; }
unset QZ_TEST_PFX_PASSWORD QZ_TEST_PFX

OUT_ONE=$ONE/build/release/QZInstaller-$version
OUT_TWO=$TWO/build/release/QZInstaller-$version-test
BUILT_ONE=$ONE/build/release/x86/bin
BUILT_TWO=$TWO/build/release/x86/bin

for f in QZInstaller.exe QZInstaller.exe.debug; do
    if cmp -s "$BUILT_ONE/$f" "$BUILT_TWO/$f"; then
        note "reproducible: $f is the same in both build trees ($(stat -c %s "$BUILT_ONE/$f") bytes)"
    else
        fault "$f differs between the two builds (first differences: $(cmp -l "$BUILT_ONE/$f" "$BUILT_TWO/$f" 2>&1 | head -3 | tr '\n' ' '))"
    fi
done
for path in "$ONE" "$TWO"; do
    for f in "$BUILT_ONE/QZInstaller.exe" "$BUILT_ONE/QZInstaller.exe.debug"; do
        if grep -qaF "$path" "$f"; then fault "$f holds the build path $path"; fi
    done
done

grep -qF "time stamp: time-stamped by $TSA_URL" "$WORK/one.log" || fault "release one does not say it is time-stamped"
grep -qF "NOT TIME-STAMPED" "$WORK/two.log" || fault "release two does not say that it is not time-stamped"
grep -qF "TEST RELEASE" "$WORK/two.log" || fault "release two does not say that it is a test release"
if grep -qF "TEST RELEASE" "$WORK/one.log"; then fault "release one says it is a test release"; fi
grep -qF "signed by CN = QZ Release Test Signer" "$WORK/one.log" || fault "release one does not name its signer"

for log in "$WORK/one.log" "$WORK/two.log"; do
    if grep -qF -- "$PASSWORD" "$log"; then fault "$(basename "$log") shows the certificate's password"; fi
    if grep -qF -- "${PFX_BASE64:0:40}" "$log"; then fault "$(basename "$log") shows the certificate"; fi
done
if compgen -G "$RELEASE_TMP/qz-release.*" >/dev/null; then fault "the releases left their secrets' folder in TMPDIR"; fi

check_folder() {  # release-folder name build-tree-bin
    local out=$1 name=$2 built=$3
    [ -d "$out" ] || { fault "no release folder $out"; return; }
    local listed
    listed=$(cd "$out" && find . -type f | sort | tr '\n' ' ')
    [ "$listed" = "./$name.zip ./QZInstaller.exe ./SHA256SUMS ./debug/QZInstaller.exe.debug " ] ||
        fault "$name: the folder holds $listed"
    (cd "$out" && sha256sum --quiet -c SHA256SUMS) || fault "$name: SHA256SUMS does not match the files"
    [ "$(awk '{print $2}' "$out/SHA256SUMS" | sort | tr '\n' ' ')" = "$name.zip QZInstaller.exe debug/QZInstaller.exe.debug " ] ||
        fault "$name: SHA256SUMS lists $(awk '{print $2}' "$out/SHA256SUMS" | tr '\n' ' ')"
    [ "$(unzip -Z1 "$out/$name.zip" | tr '\n' ' ')" = "QZInstaller.exe " ] || fault "$name.zip holds $(unzip -Z1 "$out/$name.zip")"
    unzip -p "$out/$name.zip" QZInstaller.exe | cmp -s - "$out/QZInstaller.exe" || fault "$name.zip does not hold the release's program"
    cmp -s "$out/debug/QZInstaller.exe.debug" "$built/QZInstaller.exe.debug" || fault "$name: the debug file is not the build's"

    osslsigncode verify -CAfile "$WORK/secrets/signer.crt" -TSA-CAfile "$WORK/secrets/tsa.crt" \
        -in "$out/QZInstaller.exe" >"$out.verify" 2>&1 || { cat "$out.verify"; fault "$name: osslsigncode verify failed"; }
    grep -q "Message digest algorithm  : SHA256" "$out.verify" || fault "$name: the signature's digest is not SHA-256"
    grep -q "Subject: /CN=QZ Release Test Signer" "$out.verify" || fault "$name: not signed by the test certificate"
    grep -q "URL description: https://www.loja-de-teste.com.br" "$out.verify" || fault "$name: the signature does not carry the web site"
    osslsigncode remove-signature -in "$out/QZInstaller.exe" -out "$out.unsigned.exe" >/dev/null 2>&1
    cmp -s "$out.unsigned.exe" "$built/QZInstaller.exe" ||
        fault "$name: the signed program without its signature is not the build's program"
    python3 "$HERE/check-program.py" "$built/QZInstaller.exe" "$built/QZInstaller.exe.debug" "$version" \
        www.loja-de-teste.com.br https://www.loja-de-teste.com.br suporte@loja-de-teste.com.br || fault "$name: program facts (above)"
    note "checked the release folder $name"
}
check_folder "$OUT_ONE" "QZInstaller-$version" "$BUILT_ONE"
check_folder "$OUT_TWO" "QZInstaller-$version-test" "$BUILT_TWO"
grep -q "Timestamp Server Signature" "$OUT_ONE.verify" && grep -q "Subject: /CN=QZ Release Test Time Stamps" "$OUT_ONE.verify" ||
    { cat "$OUT_ONE.verify"; fault "release one carries no time stamp of the test authority"; }
grep -q "Timestamp is not available" "$OUT_TWO.verify" || fault "release two carries a time stamp"

# --- The signed 32-bit program runs: its usage, under Wine, in ./run test's prefix.
if [ -z "${WINEPREFIX:-}" ]; then
    fault "no WINEPREFIX: run this test through ./run test"
else
    set +e
    (cd "$OUT_ONE" && "$WINE" QZInstaller.exe '/?' </dev/null >"$WORK/usage.txt" 2>"$WORK/usage.err")
    rc=$?
    set -e
    if [ $rc -ne 0 ] || ! grep -q "QZInstaller /VERYSILENT|/SILENT" "$WORK/usage.txt"; then
        fault "the signed program's /? exited with $rc and printed:"; cat "$WORK/usage.txt" "$WORK/usage.err"
    else
        note "the signed program runs under Wine: $(head -1 "$WORK/usage.txt" | tr -d '\r')"
    fi
fi

if [ $failures -ne 0 ]; then
    echo "$failures fault(s)"
    exit 1
fi
echo "the release checks passed"
