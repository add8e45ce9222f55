#!/usr/bin/env bash
# The installed kit and the release archive: every file in its place and
# nothing else, the debug files apart from bin/; the documents are the
# tree's, name only files the kit has, and document every key of the sample
# dovirir.ini; both import libraries bind the three exports as the header
# declares them; one version everywhere (package version file, header,
# both modules' version resources, the archive's name); the package refuses
# another major version; the modules carry a timestamp and their ordinals.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kit_test_lib.sh"
install_kit

version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$kit/lib/cmake/Tallyform/TallyformConfigVersion.cmake")
[[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || fail "no version in the package version file"
major=${BASH_REMATCH[1]} minor=${BASH_REMATCH[2]} patch=${BASH_REMATCH[3]}

# --- The layout -------------------------------------------------------------
expected_files="CHANGELOG.md
LICENSE
README.md
bin/DOVIRIR.dll
bin/TALYFRM2.dll
examples/game-host/CMakeLists.txt
examples/game-host/game_host.cpp
examples/game-host/product.ini
examples/runtime_binding.c
include/tallyform.h
lib/TALYFRM2.def
lib/TALYFRM2.lib
lib/cmake/Tallyform/TallyformConfig.cmake
lib/cmake/Tallyform/TallyformConfigVersion.cmake
lib/cmake/Tallyform/TallyformRuntime.cmake
lib/libtalyfrm2.dll.a
samples/dovirir.ini
samples/product.ini
toolchains/clang-cl-i686.cmake
toolchains/mingw-i686.cmake
toolchains/msvcrt_startup.c"
# The debug files, when the build keeps them (TALLYFORM_SPLIT_DEBUG), are in
# debug/ and nowhere else.
if grep -q '^TALLYFORM_SPLIT_DEBUG:BOOL=ON$' "$build_dir/CMakeCache.txt"; then
    expected_files=$(printf '%s\n%s\n%s' "$expected_files" debug/DOVIRIR.dll.debug debug/TALYFRM2.dll.debug |
                     LC_ALL=C sort)
fi
# The documents a game developer reads, and the pictures of the screens.
expected_docs="docs/host-guide.md
docs/screens.md
docs/settings.md"
expected_pictures=$(cd "$source_dir" && ls docs/images/screen-*.png docs/images/rebrand-*.png | LC_ALL=C sort)
actual=$(cd "$kit" && find . -type f ! -path './docs/*' | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected_files" ] || { diff <(echo "$expected_files") <(echo "$actual") >&2; fail "kit layout"; }
actual_docs=$(cd "$kit" && find docs -type f | LC_ALL=C sort)
[ "$actual_docs" = "$(printf '%s\n%s' "$expected_docs" "$expected_pictures" | LC_ALL=C sort)" ] ||
    { echo "$actual_docs" >&2; fail "the kit's docs/ is not the three documents and the screens' pictures (built-in and rebranded)"; }
for doc in $actual_docs; do
    cmp -s "$source_dir/$doc" "$kit/$doc" || fail "$doc is not the tree's"
done
cmp -s "$source_dir/kit/README.md" "$kit/README.md" || fail "README.md is not the tree's kit/README.md"
for example in game-host/CMakeLists.txt game-host/game_host.cpp game-host/product.ini; do
    cmp -s "$source_dir/examples/$example" "$kit/examples/$example" || fail "examples/$example is not the tree's"
done

# Every file the kit's documents name is in the kit. The checker itself
# first: it must flag the names of a document that points into the sources.
mkdir -p "$work/stray/docs" "$work/stray/bin"
touch "$work/stray/bin/TALYFRM2.dll"
cat >"$work/stray/README.md" <<'STRAY'
See [the guide](docs/host-guide.md) and run `scripts/run.sh`.

    cmake --install build --prefix <kit>   # then take <kit>/bin/TALYFRM2.dll
    ls build/bin samplehost/

Rebrand in `talyfrm2.rc`, start from `dovirir/dovirir.ini.example`, build against `<kit>/lib/missing.lib`.
STRAY
stray=$({ python3 "$here/named_files.py" "$work/stray" || true; } | sed 's/.* names \(.*\), which.*/\1/' | LC_ALL=C sort | tr '\n' ' ')
[ "$stray" = "build/bin docs/host-guide.md dovirir/dovirir.ini.example lib/missing.lib samplehost/ scripts/run.sh talyfrm2.rc " ] ||
    fail "the check of named files flagged: $stray"
python3 "$here/named_files.py" "$kit" >&2 || fail "the kit's documents name files the kit does not have"

# Every key of the sample dovirir.ini, set or shown commented out, is
# documented in docs/settings.md.
while IFS= read -r key; do
    grep -qF "| \`$key\` |" "$kit/docs/settings.md" || fail "docs/settings.md does not document the key $key"
done < <(tr -d '\r' <"$kit/samples/dovirir.ini" | sed -n 's/^;\{0,1\}\([A-Za-z][A-Za-z ]*[A-Za-z]\) *=.*/\1/p' | sort -u)
[ -f "$kit/docs/host-guide.md" ] || fail "docs/host-guide.md is missing"
grep -q '^MIT License' "$kit/LICENSE" || fail "LICENSE is not the MIT licence"
grep -q 'Tallyform contributors' "$kit/LICENSE" || fail "LICENSE names no copyright holder"
grep -q "^## $version\$" "$kit/CHANGELOG.md" || fail "CHANGELOG.md has no entry for $version"
grep -q '^\[Product Info\]' "$kit/samples/product.ini" || fail "samples/product.ini has no [Product Info]"
grep -q '^\[Library\]' "$kit/samples/dovirir.ini" || fail "samples/dovirir.ini has no [Library]"

# --- Import libraries ---------------------------------------------------------
gnu=$(i686-w64-mingw32-nm "$kit/lib/libtalyfrm2.dll.a")
nm_tool=$(command -v llvm-nm || command -v llvm-nm-14 || true)
[ -n "$nm_tool" ] || fail "llvm-nm is missing"
msvc=$("$nm_tool" "$kit/lib/TALYFRM2.lib")
readobj=$(command -v llvm-readobj || command -v llvm-readobj-14)
imports=$("$readobj" --coff-imports "$kit/lib/TALYFRM2.lib")
for symbol in _WEP@4 __imp__WEP@4 _Tallyform_Register __imp__Tallyform_Register \
              _Tallyform_Show3D __imp__Tallyform_Show3D; do
    grep -Eq " $symbol\$" <<<"$gnu" || fail "libtalyfrm2.dll.a lacks $symbol"
    grep -Eq " $symbol\$" <<<"$msvc" || fail "TALYFRM2.lib lacks $symbol"
done
# The linker's own import library bound only the undecorated _WEP.
! grep -Eq ' (__imp)?_WEP$' <<<"$gnu" || fail "libtalyfrm2.dll.a binds the undecorated _WEP"
# In the MSVC library WEP@4 loses its decoration at load time (the export is
# WEP); the cdecl exports lose only the leading underscore.
grep -A1 'Name type: undecorate' <<<"$imports" | grep -q 'Symbol: __imp__WEP@4' ||
    fail "TALYFRM2.lib does not bind __imp__WEP@4 to the undecorated export"
for name in Tallyform_Register Tallyform_Show3D; do
    grep -A1 'Name type: noprefix' <<<"$imports" | grep -q "Symbol: __imp__$name" ||
        fail "TALYFRM2.lib does not bind __imp__$name to the export $name"
done
grep -Eq '^\s+WEP@4\s+@1$' "$kit/lib/TALYFRM2.def" || fail "TALYFRM2.def does not list WEP@4 at ordinal 1"

# --- One version ----------------------------------------------------------------
for part in MAJOR:$major MINOR:$minor PATCH:$patch; do
    grep -Eq "^#define TALLYFORM_VERSION_${part%%:*} ${part#*:}\$" "$kit/include/tallyform.h" ||
        fail "tallyform.h does not say TALLYFORM_VERSION_${part%%:*} ${part#*:}"
done
grep -qi 'ordinals' "$kit/include/tallyform.h" || fail "tallyform.h says nothing of the ordinals"
for module in TALYFRM2 DOVIRIR; do
    rc=$(i686-w64-mingw32-windres -i "$kit/bin/$module.dll" -O rc 2>/dev/null)
    for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
                "VALUE \"CompanyName\", \"Tallyform contributors\"" "VALUE \"ProductName\", \"Tallyform\"" \
                "VALUE \"FileVersion\", \"$version\"" "VALUE \"OriginalFilename\", \"$module.dll\""; do
        grep -qF "$line" <<<"$rc" || fail "$module.dll's version resource lacks: $line"
    done
    for key in FileDescription LegalCopyright; do
        grep -Eq "VALUE \"$key\", \"[^\"]+\"" <<<"$rc" || fail "$module.dll's version resource has no $key"
    done
    header=$(i686-w64-mingw32-objdump -p "$kit/bin/$module.dll")
    stamp=$(sed -n 's/^Time\/Date stamp\s*\([0-9a-f]*\)$/\1/p' <<<"$header")
    if git -C "$source_dir" rev-parse HEAD >/dev/null 2>&1 || [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        [ -n "$stamp" ] && [ "$((16#$stamp))" -ne 0 ] || fail "$module.dll has no PE timestamp"
    fi
done
# The name table gives each name's index in the address table: ordinal - 1
# (the ordinal base is 1).
exports=$(i686-w64-mingw32-objdump -p "$kit/bin/TALYFRM2.dll")
grep -q 'Ordinal Base 1$' <<<"$exports" || fail "TALYFRM2.dll's ordinals do not start at 1"
for entry in "1 WEP" "2 Tallyform_Register" "3 Tallyform_Show3D"; do
    grep -Eq "^\s+\[\s*$((${entry% *} - 1))\] ${entry#* }\$" <<<"$exports" ||
        fail "TALYFRM2.dll does not export ${entry#* } at ordinal ${entry% *}"
done

# The package version file: this major version only, 32-bit only.
check_version() {
    cat >"$work/check.cmake" <<CHECK
set(CMAKE_SIZEOF_VOID_P $2)
set(PACKAGE_FIND_VERSION $1)
string(REPLACE "." ";" parts $1)
list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
set(PACKAGE_FIND_VERSION_PATCH 0)
set(PACKAGE_FIND_VERSION_COUNT 2)
include("$kit/lib/cmake/Tallyform/TallyformConfigVersion.cmake")
if(PACKAGE_VERSION_COMPATIBLE AND NOT PACKAGE_VERSION_UNSUITABLE)
    message("compatible")
else()
    message("incompatible")
endif()
CHECK
    cmake -P "$work/check.cmake" 2>&1
}
[ "$(check_version "$major.0" 4)" = compatible ] || fail "the package refuses $major.0"
[ "$(check_version "$((major + 1)).0" 4)" = incompatible ] || fail "the package accepts $((major + 1)).0"
[ "$(check_version "$major.$((minor + 1))" 4)" = incompatible ] || fail "the package accepts a newer minor version"
[ "$(check_version "$major.0" 8)" = incompatible ] || fail "the package accepts a 64-bit project"

# --- The release archive ----------------------------------------------------------
cpack -G ZIP --config "$build_dir/CPackConfig.cmake" -B "$work/release" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
archive="$work/release/Tallyform-$version-win32.zip"
[ -f "$archive" ] || { ls "$work/release" >&2; fail "no Tallyform-$version-win32.zip"; }
listed=$(cd "$work" && cmake -E tar tf "$archive" | grep -v '/$' | grep -v '/docs/' |
         sed "s|^Tallyform-$version-win32/||" | LC_ALL=C sort)
[ "$listed" = "$expected_files" ] || { diff <(echo "$expected_files") <(echo "$listed") >&2; fail "archive contents"; }
echo "kit $version: layout, import libraries, versions and archive checked"
