#!/bin/sh
# The Debian package as a new user gets it: a build of its own for the
# prefix /usr, configured without GoogleTest, "cpack -G DEB", then the package installed (with dpkg -i when
# run as root and no tarvo is installed yet, removed again at the end;
# otherwise unpacked into a temporary root), and "tarvo" started from an
# unrelated folder must answer an xboard "go" in normal chess with a move of
# the books it installed. Exits 77 (skipped) without cpack or dpkg-deb.
#
# Usage: package_test.sh SOURCE_DIR WORK_DIR CMAKE CPACK CXX_COMPILER
set -u
src=${1:?usage: package_test.sh SOURCE_DIR WORK_DIR CMAKE CPACK CXX_COMPILER}
work=$2 cmake=$3 cpack=$4 cxx=$5
if ! command -v "$cpack" >/dev/null 2>&1 || ! command -v dpkg-deb >/dev/null 2>&1; then
    echo "No cpack or dpkg-deb: the package test is skipped."
    exit 77
fi
mkdir -p "$work"
build=$work/build
log=$work/log
die() {
    echo "FAIL: $*"
    exit 1
}

# The build tree is kept between runs, so that a second run only rebuilds
# what changed. GoogleTest is hidden from it: a compiler and CMake must be
# enough to build the engine, with the tests left out.
"$cmake" -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DBUILD_TESTING=ON -DTARVO_TESTS=AUTO >"$log" 2>&1 ||
    die "configure without GoogleTest: $(tail -n 5 "$log")"
grep -q 'GoogleTest not found: the tests are not built' "$log" || die "configure: no word of the tests left out"
"$cmake" --build "$build" --target tarvo -j "$(nproc 2>/dev/null || echo 2)" >>"$log" 2>&1 ||
    die "build: $(tail -n 5 "$log")"
rm -f "$build"/tarvo_*.deb
(cd "$build" && "$cpack" -G DEB) >>"$log" 2>&1 || die "cpack: $(tail -n 5 "$log")"
deb=$(ls "$build"/tarvo_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || die "cpack made no package: $(tail -n 5 "$log")"
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/tarvo ./usr/share/tarvo/normal.opn ./usr/share/tarvo/zh.opn ./usr/share/tarvo/losers.opn; do
    echo "$contents" | grep -q " $file\$" || die "the package lacks $file"
done
echo "$contents" | grep -q '\.lrn$' && die "the package holds learn files"

elsewhere=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-package-XXXXXX")
installed=0
cleanup() {
    [ $installed = 1 ] && dpkg -r tarvo >/dev/null 2>&1
    rm -rf "$elsewhere"
}
trap cleanup EXIT

# play COMMAND...: the first move of an xboard game in a folder of no books,
# with a user's data folder of its own.
play() {
    mkdir -p "$elsewhere/work"
    printf 'xboard\nnew\ngo\n' |
        (cd "$elsewhere/work" && env -u TARVO_DATA XDG_DATA_HOME="$elsewhere/xdg" "$@" >"$elsewhere/out" 2>&1) ||
        die "$*: status $? $(tail -n 3 "$elsewhere/out")"
    grep -q ' (Book Move)$' "$elsewhere/out" || die "$*: no book move: $(grep -m 3 'book\|^move' "$elsewhere/out")"
    grep -q '^move ' "$elsewhere/out" || die "$*: no move"
    [ -f "$elsewhere/xdg/tarvo/standard.lrn" ] || die "$*: no learn file in the user's folder"
    ls "$elsewhere/work" | grep -q . && die "$*: files written into the working folder"
    rm -rf "$elsewhere/work" "$elsewhere/xdg"
}

if [ "$(id -u)" = 0 ] && command -v dpkg >/dev/null 2>&1 && ! dpkg -s tarvo >/dev/null 2>&1 &&
    [ ! -e /usr/bin/tarvo ] && [ ! -e /usr/share/tarvo ]; then
    # Several runs of the tests may share the machine: one installs at a time,
    # and dpkg may be busy for a moment with another program's work.
    exec 9>"${TMPDIR:-/tmp}/tarvo-package-test.lock"
    command -v flock >/dev/null 2>&1 && flock 9
    tries=0
    until dpkg -i "$deb" >>"$log" 2>&1; do
        tries=$((tries + 1))
        [ $tries -lt 10 ] || die "dpkg -i: $(tail -n 5 "$log")"
        sleep 1
    done
    installed=1
    [ "$(command -v tarvo)" = /usr/bin/tarvo ] || die "tarvo is not on PATH after dpkg -i"
    play tarvo
    dpkg -r tarvo >>"$log" 2>&1 || die "dpkg -r: $(tail -n 5 "$log")"
    installed=0
    [ -e /usr/bin/tarvo ] && die "dpkg -r left /usr/bin/tarvo"
    [ -e /usr/share/tarvo ] && die "dpkg -r left /usr/share/tarvo"
    echo "The package installs with dpkg -i, plays its book moves and is removed again."
else
    # Unpacked: the engine must say it looks in /usr/share/tarvo, and find the
    # books there when pointed at the unpacked copy.
    root=$elsewhere/root
    dpkg-deb -x "$deb" "$root" || die "dpkg-deb -x"
    "$root/usr/bin/tarvo" --help | grep -q 'then /usr/share/tarvo\.$' || die "the engine does not look in /usr/share/tarvo"
    play "$root/usr/bin/tarvo" --datadir "$root/usr/share/tarvo"
    echo "The package unpacks and plays its book moves (not installed: not root, or a tarvo is installed)."
fi
