#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests.
#
#   scripts/pg-test-server.sh start   fresh cluster in a temporary folder, run as
#                                     an unprivileged user, reachable only through
#                                     a Unix socket in that folder; prints the
#                                     libpq connection string as its last line
#                                     (and exports BACKOFFICE_PG_DSN when sourced)
#   scripts/pg-test-server.sh stop [DIR]
#                                     stops the server and removes its folder; DIR
#                                     defaults to the host= of $BACKOFFICE_PG_DSN
#
# Messages go to stderr, so `dsn=$(scripts/pg-test-server.sh start)` works.
set -euo pipefail

pg_bin() {
    local d
    for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
        if [ -x "$d/initdb" ]; then echo "$d"; return 0; fi
    done
    echo "pg-test-server: no PostgreSQL server binaries under /usr/lib/postgresql (install the postgresql package)" >&2
    return 1
}

# Runs a command as the server's unprivileged user.
as_pg() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$PG_USER" -- "$@"
    else
        "$@"
    fi
}

pick_user() {
    if [ "$(id -u)" -ne 0 ]; then
        PG_USER="$(id -un)"
        return
    fi
    PG_USER="${BACKOFFICE_PG_USER:-postgres}"
    if ! id "$PG_USER" >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$PG_USER"
    fi
}

start() {
    local bin dir port=5432 db=backoffice_test
    bin="$(pg_bin)"
    pick_user
    # /tmp: reachable by the server user, and short enough for a socket path.
    dir="$(mktemp -d /tmp/backoffice-pg.XXXXXX)"
    chmod 755 "$dir"
    mkdir "$dir/data"
    if [ "$(id -u)" -eq 0 ]; then chown "$PG_USER" "$dir" "$dir/data"; fi
    chmod 700 "$dir/data"
    as_pg "$bin/initdb" -D "$dir/data" -U "$PG_USER" -A trust -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2; echo "pg-test-server: initdb failed" >&2; rm -rf "$dir"; return 1; }
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
port = $port
max_connections = 300
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 64MB
CONF
    as_pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null || {
        cat "$dir/server.log" >&2 || true; echo "pg-test-server: server did not start" >&2; rm -rf "$dir"; return 1; }
    as_pg "$bin/createdb" -h "$dir" -p "$port" -U "$PG_USER" -E UTF8 -T template0 "$db"
    local dsn="host=$dir port=$port user=$PG_USER dbname=$db"
    echo "pg-test-server: running in $dir" >&2
    export BACKOFFICE_PG_DSN="$dsn"
    echo "$dsn"
}

stop() {
    local dir="${1:-}"
    if [ -z "$dir" ] && [ -n "${BACKOFFICE_PG_DSN:-}" ]; then
        dir="$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$BACKOFFICE_PG_DSN")"
    fi
    if [ -z "$dir" ] || [ ! -d "$dir/data" ]; then
        echo "pg-test-server: no test server folder to stop${dir:+ ($dir)}" >&2
        return 1
    fi
    local bin
    bin="$(pg_bin)"
    pick_user
    as_pg "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    echo "pg-test-server: stopped and removed $dir" >&2
}

case "${1:-}" in
    start) start ;;
    stop) shift; stop "$@" ;;
    *) echo "usage: $0 start | stop [DIR]" >&2; exit 2 ;;
esac
