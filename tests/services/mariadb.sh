#!/usr/bin/env bash
# Throwaway MariaDB server for the database tests, on 127.0.0.1 only.
#   mariadb.sh start <dir>   creates the server's folder, starts it, prints the exports for the tests
#   mariadb.sh stop <dir>    stops it and removes its folder
# Everything but the final export line goes to standard error: the caller evaluates standard output.
set -euo pipefail
cmd=${1:?start or stop} base=${2:?folder}
# The server's folder is <dir>/mariadb, or one under /tmp when the server user cannot reach <dir>
# (a build tree inside a home folder closed to others); <dir>/mariadb.location names it.
location=$base/mariadb.location
SERVER=$(command -v mariadbd || ls /usr/sbin/mariadbd 2>/dev/null || true)
[ -n "$SERVER" ] || { echo "mariadb.sh: no MariaDB server installed (mariadbd)" >&2; exit 1; }

# As root the server drops to the mysql system user; otherwise it runs as the caller.
user_opt=()
[ "$(id -u)" -eq 0 ] && user_opt=(--user=mysql)

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

stop() {
    [ -f "$location" ] || return 0
    local dir pid
    dir=$(cat "$location")
    if [ -f "$dir/mysqld.pid" ]; then
        pid=$(cat "$dir/mysqld.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir" "$location"
}

start() {
    stop
    mkdir -p "$base"
    local dir=$base/mariadb
    if [ "$(id -u)" -eq 0 ]; then
        chmod 0755 "$base"
        runuser -u mysql -- test -x "$base" || dir=$(mktemp -d /tmp/qz-mariadb.XXXXXX)
    fi
    mkdir -p "$dir/tmp"
    echo "$dir" >"$location"
    [ "$(id -u)" -eq 0 ] && chown -R mysql: "$dir"
    local sock=$dir/mysqld.sock port password
    port=$(free_port)
    password=qz_my_$RANDOM$RANDOM
    # The caller's TMPDIR may belong to another user (./run points it into the Wine build tree).
    export TMPDIR=$dir/tmp
    mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$dir/data" --auth-root-authentication-method=socket \
        --skip-test-db >"$dir/install.log" 2>&1 \
        || { cat "$dir/install.log" >&2; echo "mariadb.sh: mariadb-install-db failed" >&2; exit 1; }
    # In the background with its own pid file and no terminal; stop() ends it by that pid.
    setsid "$SERVER" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --socket="$sock" --pid-file="$dir/mysqld.pid" \
        --tmpdir="$dir/tmp" --bind-address=127.0.0.1 --port="$port" --log-error="$dir/server.log" --skip-name-resolve \
        --innodb-buffer-pool-size=16M --innodb-log-file-size=8M --innodb-flush-log-at-trx-commit=0 \
        </dev/null >/dev/null 2>&1 &
    local ready=0
    for _ in $(seq 1 600); do
        if [ -S "$sock" ] && mariadb-admin --no-defaults --socket="$sock" -u"$(id -un)" ping >/dev/null 2>&1; then ready=1; break; fi
        sleep 0.1
    done
    if [ $ready != 1 ]; then
        cat "$dir/server.log" >&2 || true
        echo "mariadb.sh: the server did not answer within 60 s" >&2
        exit 1
    fi
    # The install made the invoking system user a database administrator that logs in through the socket.
    mariadb --no-defaults --socket="$sock" -u"$(id -un)" <<SQL
CREATE DATABASE qz_test;
CREATE DATABASE qz_test_other;
CREATE USER 'qz_test'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL ON qz_test.* TO 'qz_test'@'127.0.0.1';
GRANT ALL ON qz_test_other.* TO 'qz_test'@'127.0.0.1';
SQL
    echo "export QZ_MY_HOST=127.0.0.1 QZ_MY_PORT=$port QZ_MY_DATABASE=qz_test QZ_MY_OTHER_DATABASE=qz_test_other QZ_MY_USER=qz_test QZ_MY_PASSWORD=$password"
}

case "$cmd" in
start) start ;;
stop) stop ;;
*)
    echo "usage: mariadb.sh start|stop <dir>" >&2
    exit 2
    ;;
esac
