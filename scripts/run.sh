#!/usr/bin/env bash
# Builds the program and runs it on the embedded demo database
# (~/.backoffice/backoffice.db). Installs what is missing first; safe to run
# twice. Options after the script name go to the program, e.g.
#   bash scripts/run.sh --pg "host=/tmp/pg dbname=backoffice"
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target backoffice_initdb -j"$(nproc)"
prog="$(find "$root/build" -type f -name backoffice_initdb -perm -u+x | head -n 1)"
if [ -z "$prog" ]; then
    echo "run.sh: backoffice_initdb was not built" >&2
    exit 1
fi
db_args=(--db "$HOME/.backoffice/backoffice.db")
for a in "$@"; do
    case "$a" in --db|--pg) db_args=() ;; esac
done
exec "$prog" "${db_args[@]}" "$@"
