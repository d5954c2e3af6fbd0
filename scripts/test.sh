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
cmake --build "$build" -j"$jobs"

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
exit "$status"
