#!/usr/bin/env bash
# Throwaway PostgreSQL server for the database tests, on 127.0.0.1 only.
#   postgresql.sh start <dir>   creates <dir>/postgresql, starts the server, prints the exports for the tests
#   postgresql.sh stop <dir>    stops it and removes its folder
# Everything but the final export lines goes to standard error: the caller evaluates standard output.
set -euo pipefail
cmd=${1:?start or stop} base=${2:?folder}
dir=$base/postgresql
data=$dir/data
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
    if [ -f "$data/postmaster.pid" ]; then
        as_server "$PGBIN/pg_ctl" -D "$data" -m immediate -w -t 30 stop >&2 || true
    fi
    rm -rf "$dir"
}

case "$cmd" in
start)
    stop
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$dir"
        # The server user must be able to reach the folder.
        chmod 0755 "$base"
    fi
    port=$(free_port)
    password=qz_pg_$RANDOM$RANDOM
    printf '%s\n' "$password" >"$dir/pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pwfile"
    as_server "$PGBIN/initdb" -D "$data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
        --pwfile="$dir/pwfile" -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; echo "postgresql.sh: initdb failed" >&2; exit 1; }
    rm -f "$dir/pwfile"
    # Loopback TCP only; the socket lives in our folder, not in /var/run.
    as_server "$PGBIN/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
        -o "-h 127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >&2 \
        || { cat "$dir/server.log" >&2; echo "postgresql.sh: the server did not start within 60 s" >&2; exit 1; }
    as_server "$PGBIN/psql" -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -q >&2 <<SQL
CREATE ROLE qz_test LOGIN PASSWORD '$password';
CREATE DATABASE qz_test OWNER qz_test;
SQL
    echo "export QZ_PG_HOST=127.0.0.1 QZ_PG_PORT=$port QZ_PG_DATABASE=qz_test QZ_PG_USER=qz_test QZ_PG_PASSWORD=$password"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: postgresql.sh start|stop <dir>" >&2
    exit 2
    ;;
esac
