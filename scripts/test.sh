#!/usr/bin/env bash
# Builds everything and runs every test, with a PostgreSQL server of its own
# (a fresh cluster in a temporary folder, removed at the end). Installs what
# is missing first. Safe to run twice; works from any folder.
#
#   BUILD_DIR   build folder (default: build, relative to the repository)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash "$root/scripts/deps.sh"

build="${BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
jobs="$(nproc)"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Builds what can be built, so that the tests of the parts that compile
# still run and report; a failed build fails the command all the same.
build_status=0
keep_going=(-k)
[ -f "$build/build.ninja" ] && keep_going=(-k 0)
cmake --build "$build" -j"$jobs" -- "${keep_going[@]}" || build_status=$?

dsn="$(bash "$root/scripts/pg-test-server.sh" start)"
export BACKOFFICE_PG_DSN="$dsn"
trap 'bash "$root/scripts/pg-test-server.sh" stop "$(sed -n "s/.*host=\([^ ]*\).*/\1/p" <<<"$BACKOFFICE_PG_DSN")" || true' EXIT
echo "PostgreSQL for the tests: $BACKOFFICE_PG_DSN"

# Desktop tests draw off screen.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

set +e
(cd "$build" && ctest --output-on-failure --timeout 900 -j"$jobs" </dev/null)
status=$?
set -e
if [ "$build_status" -ne 0 ]; then
    echo "test.sh: the build failed (status $build_status); see the compiler messages above" >&2
    [ "$status" -ne 0 ] || status="$build_status"
fi
exit "$status"
