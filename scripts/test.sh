#!/usr/bin/env bash
# Builds everything and runs every test, with a PostgreSQL server of its own
# (a fresh cluster in a temporary folder, removed at the end). Installs what
# is missing first. Safe to run twice; works from any folder. Compiler
# warnings fail the build (but the sanitized one).
#
#   bash scripts/test.sh              the build folder `build`
#   bash scripts/test.sh --sanitize   a build with AddressSanitizer and
#                                     UndefinedBehaviorSanitizer in its own
#                                     folder `build-sanitize`; a finding
#                                     fails its test
#
#   BUILD_DIR   build folder (default: build, or build-sanitize)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

sanitize=0
for arg in "$@"; do
    case "$arg" in
        --sanitize) sanitize=1 ;;
        *)
            echo "test.sh: unknown option $arg (known: --sanitize)" >&2
            exit 2
            ;;
    esac
done

bash "$root/scripts/deps.sh"

default_build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBACKOFFICE_WERROR=ON -DBACKOFFICE_SANITIZE=OFF)
if [ "$sanitize" -eq 1 ]; then
    # The compiler's warnings under the sanitizers' instrumentation are
    # not the code's: they do not fail this build.
    default_build=build-sanitize
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBACKOFFICE_WERROR=OFF -DBACKOFFICE_SANITIZE=ON)
    # A finding stops the program with an error, so that its test fails.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:strict_string_checks=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
fi
build="${BUILD_DIR:-$default_build}"
[[ "$build" = /* ]] || build="$root/$build"
jobs="$(nproc)"

cmake -S "$root" -B "$build" "${options[@]}"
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
