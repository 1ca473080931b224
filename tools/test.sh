#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds ZAK Manager and runs every test:
#   1. the suite in a normal build (windows offscreen), short soaks of the device link and of
#      zakctl with random faults, and the window tests again under Xvfb;
#   2. the suite under AddressSanitizer + UndefinedBehaviorSanitizer;
#   3. the serial component's tests under ThreadSanitizer;
#   4. the fuzz targets, each for a short bounded time;
#   5. the Debian package: built, installed into an empty root and checked (with
#      ZAK_FRESH_DEBIAN=1 also installed with apt-get into a fresh Debian 12).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

./tools/setup.sh
. tools/need.sh
need cmake cmake
need xvfb-run xvfb
need xauth xauth
need pdftotext poppler-utils
# The later stages' programs too: a missing one is told before the long builds, not after.
need clang++ clang
need xdotool xdotool
need xprop x11-utils
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need man man-db
need lintian lintian

step "Normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

step "Link soak: random faults through the serial component, every byte checked"
./build/bin/soak_link --seconds 45 --faults 3

step "zakctl soak: random faults of every kind, each command's claim checked against the unit"
ZAK_HISTORY="$PWD/build/soak-history.sqlite" ./build/bin/soak_zakctl --seconds 45 --faults 5

step "Window tests under Xvfb"
for t in $(ctest --test-dir build -N -L app | sed -n 's/^ *Test *#[0-9]*: //p'); do
  echo "-- $t"
  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
    ZAK_HISTORY="$PWD/build/window-test-history.sqlite" "./build/bin/$t" -silent
done

step "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZAK_SANITIZE=address >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tools/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

step "ThreadSanitizer (serial component)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DZAK_SANITIZE=thread -DZAK_WITH_GUI=OFF >/dev/null
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -L comm32

if [ -x tools/fuzz.sh ]; then
  step "Fuzz targets"
  ./tools/fuzz.sh
fi

step "Debian package"
need dpkg-buildflags dpkg-dev
deb=$(./tools/package.sh build-pkg | tail -n1)
./tests/package/check_package.sh "$deb"
# A fresh Debian 12 made by debootstrap needs the network and a few minutes: on request.
if [ "${ZAK_FRESH_DEBIAN:-0}" = 1 ]; then
  ./tests/package/fresh_debian.sh "$deb"
fi

step "All tests passed"
