#!/usr/bin/env bash
# Throwaway PostgreSQL server for the database tests, on 127.0.0.1 only.
#   postgresql.sh start <dir>   creates the server's folder, starts it, prints the exports for the tests
#   postgresql.sh stop <dir>    stops it and removes its folder
# Everything but the final export line goes to standard error: the caller evaluates standard output.
set -euo pipefail
cmd=${1:?start or stop} base=${2:?folder}
# The server's folder is <dir>/postgresql, or one under /tmp when the server user cannot reach <dir>
# (a build tree inside a home folder closed to others); <dir>/postgresql.location names it.
location=$base/postgresql.location
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$PGBIN/pg_ctl" ] || { echo "postgresql.sh: no PostgreSQL server installed (/usr/lib/postgresql/*/bin)" >&2; exit 1; }

# The server refuses to run as root: as root it runs as the postgres system user.
as_server() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

stop() {
    [ -f "$location" ] || return 0
    local dir
    dir=$(cat "$location")
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_server "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >&2 || true
    fi
    rm -rf "$dir" "$location"
}

start() {
    stop
    mkdir -p "$base"
    local dir=$base/postgresql
    if [ "$(id -u)" -eq 0 ]; then
        chmod 0755 "$base"
        runuser -u postgres -- test -x "$base" || dir=$(mktemp -d /tmp/qz-postgresql.XXXXXX)
    fi
    mkdir -p "$dir"
    echo "$dir" >"$location"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    local port password
    port=$(free_port)
    password=qz_pg_$RANDOM$RANDOM
    as_server sh -c "umask 077; printf '%s\n' '$password' >'$dir/pwfile'"
    as_server "$PGBIN/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
        --pwfile="$dir/pwfile" -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; echo "postgresql.sh: initdb failed" >&2; exit 1; }
    rm -f "$dir/pwfile"
    # Loopback TCP only; the socket lives in the server's folder, not in /var/run.
    as_server "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-h 127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >&2 \
        || { cat "$dir/server.log" >&2; echo "postgresql.sh: the server did not start within 60 s" >&2; exit 1; }
    as_server "$PGBIN/psql" -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -q >&2 <<SQL
CREATE ROLE qz_test LOGIN PASSWORD '$password';
CREATE DATABASE qz_test OWNER qz_test;
SQL
    echo "export QZ_PG_HOST=127.0.0.1 QZ_PG_PORT=$port QZ_PG_DATABASE=qz_test QZ_PG_USER=qz_test QZ_PG_PASSWORD=$password"
}

case "$cmd" in
start) start ;;
stop) stop ;;
*)
    echo "usage: postgresql.sh start|stop <dir>" >&2
    exit 2
    ;;
esac
