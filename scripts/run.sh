#!/usr/bin/env bash
# Builds the desktop program and starts it on the embedded demo database
# (~/.backoffice/backoffice.db, created with the demo data on first start).
# Installs what is missing first (a font with Chinese characters included);
# safe to run twice. Options after the script name go to the program, e.g.
#   bash scripts/run.sh --pg "host=/tmp/pg dbname=backoffice"
#   bash scripts/run.sh --init-only      # create or upgrade the database, print counts, exit
# Without a display (no DISPLAY / WAYLAND_DISPLAY and no QT_QPA_PLATFORM) it
# only prepares the database, as --init-only does.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"

# Chinese texts need a CJK font.
if command -v fc-list >/dev/null 2>&1 && [ -z "$(fc-list :lang=zh family 2>/dev/null | head -n 1)" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    echo "run.sh: no font with Chinese characters; installing fonts-wqy-microhei"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends fonts-wqy-microhei
fi

build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target backoffice -j"$(nproc)"
prog="$build/app/backoffice"
if [ ! -x "$prog" ]; then
    echo "run.sh: backoffice was not built" >&2
    exit 1
fi

args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    case " ${args[*]-} " in
        *" --init-only "*) ;;
        *)
            echo "run.sh: no display; preparing the database only (start it on a desktop to work in it)"
            args+=(--init-only)
            ;;
    esac
fi
exec "$prog" ${args[@]+"${args[@]}"}
