#!/usr/bin/env bash
# Builds the Debian package in a build folder of its own (build-deb), checks it with lintian
# (errors fail), installs it into this machine with apt, runs the installed sackfill --solve on
# an installed example and bitlist, and purges the package again, with any package its
# installation brought along. Needs root or sudo. Run again, it does the same.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Every hardening flag, immediate binding included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
package=discrete-tools

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    echo "$package is installed already; remove it first (apt-get purge $package)" >&2
    exit 1
fi

# Debian's hardening flags, as a package build by dpkg-buildpackage would have them.
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DWARNINGS_AS_ERRORS=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-deb -j2
rm -f build-deb/"$package"_*.deb
(cd build-deb && cpack -G DEB)
deb=$(ls "$PWD"/build-deb/"$package"_*.deb)

echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
echo "== lintian"
# lintian refuses to run as root unless told that it may.
lintian --allow-root --fail-on error --info "$deb"

echo "== install"
before=$(mktemp)
table=$(mktemp -d)
dpkg-query -W -f='${Package}\n' | sort >"$before"
uninstall() {
    $sudo apt-get purge -y -q "$package" >/dev/null || true
    # What apt installed along with the package, and nothing else.
    local added
    added=$(dpkg-query -W -f='${Package}\n' | sort | comm -13 "$before" -)
    if [ -n "$added" ]; then
        # shellcheck disable=SC2086
        $sudo apt-get purge -y -q $added >/dev/null || true
    fi
    rm -rf "$before" "$table"
}
trap uninstall EXIT
$sudo apt-get install -y -q --no-install-recommends "$deb"

echo "== installed programs"
examples=/usr/share/doc/$package/examples
[ "$(command -v sackfill)" = /usr/bin/sackfill ]
sackfill --version
solved=$(LC_ALL=C sackfill --solve "$examples/priklad.txt")
echo "$solved"
grep -qx 'Cena: 70' <<<"$solved"
[ "$(bitlist "$table/gray.txt" 3 | tr -d '\r')" = DONE ]
[ "$(tr -d '\r' <"$table/gray.txt" | paste -sd ' ')" = "000 001 011 010 110 111 101 100" ]
man -w sackfill bitconv bitlist
echo "== package checked"
