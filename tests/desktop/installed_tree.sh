#!/usr/bin/env bash
# Installs the build into a scratch root and checks that the pieces find each other as a
# desktop finds them: each desktop entry names an icon of its own id in every size and its
# metainfo has that id and launches it; each program has a man page; the newest release in the
# metainfo is the version the program prints. Then validates the tree with appstreamcli.
#   installed_tree.sh BUILD_DIR
set -uo pipefail
build=$1
command -v appstreamcli >/dev/null || { echo "appstreamcli is not installed: skipped"; exit 77; }
command -v file >/dev/null || { echo "file is not installed: skipped"; exit 77; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null || exit 1
usr=$root/usr

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

entries=("$usr"/share/applications/*.desktop)
[ -e "${entries[0]}" ] || fail "no desktop entry installed"
for entry in "${entries[@]}"; do
    id=$(basename "$entry" .desktop)
    grep -qx "Icon=$id" "$entry" || fail "$entry: its icon is not named $id"
    [ -f "$usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "$id: no scalable icon"
    for size in 48 64 128 256; do
        png=$usr/share/icons/hicolor/${size}x$size/apps/$id.png
        file "$png" | grep -q "PNG image data, $size x $size," || fail "$png: not a ${size}px PNG"
    done
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$usr/bin/$program" ] || fail "$entry: runs $program, which is not installed"
    metainfo=$usr/share/metainfo/$id.metainfo.xml
    if [ ! -f "$metainfo" ]; then
        fail "$id: no metainfo"
        continue
    fi
    grep -q "<id>$id</id>" "$metainfo" || fail "$metainfo: its id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "$metainfo: does not launch $id.desktop"
    newest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
    printed=$("$usr/bin/$program" --version)
    [ "$printed" = "$program $newest" ] ||
        fail "$metainfo: newest release $newest, but $program --version prints \"$printed\""
done
for program in "$usr"/bin/*; do
    name=$(basename "$program")
    [ -f "$usr/share/man/man1/$name.1.gz" ] || fail "$name: no man page"
done
appstreamcli validate-tree --no-net "$root" || failed=1
exit $failed
