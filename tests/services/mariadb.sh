#!/usr/bin/env bash
# Throwaway MariaDB server for the database tests, on 127.0.0.1 only.
#   mariadb.sh start <dir>   creates <dir>/mariadb, starts the server, prints the exports for the tests
#   mariadb.sh stop <dir>    stops it and removes its folder
# Everything but the final export lines goes to standard error: the caller evaluates standard output.
set -euo pipefail
cmd=${1:?start or stop} base=${2:?folder}
dir=$base/mariadb
data=$dir/data
sock=$dir/mysqld.sock
SERVER=$(command -v mariadbd || ls /usr/sbin/mariadbd 2>/dev/null || true)
[ -n "$SERVER" ] || { echo "mariadb.sh: no MariaDB server installed (mariadbd)" >&2; exit 1; }

# As root the server drops to the mysql system user; otherwise it runs as the caller.
user_opt=()
[ "$(id -u)" -eq 0 ] && user_opt=(--user=mysql)

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

client() { mariadb --no-defaults --socket="$sock" -uroot "$@"; }

stop() {
    if [ -f "$dir/mysqld.pid" ]; then
        local pid
        pid=$(cat "$dir/mysqld.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}

case "$cmd" in
start)
    stop
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown mysql: "$dir"
        chmod 0755 "$base"
    fi
    port=$(free_port)
    password=qz_my_$RANDOM$RANDOM
    mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$data" --auth-root-authentication-method=socket \
        --skip-test-db >"$dir/install.log" 2>&1 \
        || { cat "$dir/install.log" >&2; echo "mariadb.sh: mariadb-install-db failed" >&2; exit 1; }
    # Started in the background with its own pid file; setsid keeps it out of the caller's job control.
    setsid "$SERVER" --no-defaults "${user_opt[@]}" --datadir="$data" --socket="$sock" --pid-file="$dir/mysqld.pid" \
        --bind-address=127.0.0.1 --port="$port" --log-error="$dir/server.log" --skip-name-resolve \
        --innodb-buffer-pool-size=16M --innodb-log-file-size=8M --innodb-flush-log-at-trx-commit=0 \
        </dev/null >/dev/null 2>&1 &
    ready=0
    for _ in $(seq 1 600); do
        if [ -S "$sock" ] && mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then ready=1; break; fi
        sleep 0.1
    done
    if [ $ready != 1 ]; then
        cat "$dir/server.log" >&2 || true
        echo "mariadb.sh: the server did not answer within 60 s" >&2
        exit 1
    fi
    client <<SQL
CREATE DATABASE qz_test;
CREATE DATABASE qz_test_other;
CREATE USER 'qz_test'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'qz_test'@'localhost' IDENTIFIED BY '$password';
GRANT ALL ON qz_test.* TO 'qz_test'@'127.0.0.1', 'qz_test'@'localhost';
GRANT ALL ON qz_test_other.* TO 'qz_test'@'127.0.0.1', 'qz_test'@'localhost';
SQL
    echo "export QZ_MY_HOST=127.0.0.1 QZ_MY_PORT=$port QZ_MY_DATABASE=qz_test QZ_MY_OTHER_DATABASE=qz_test_other QZ_MY_USER=qz_test QZ_MY_PASSWORD=$password"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: mariadb.sh start|stop <dir>" >&2
    exit 2
    ;;
esac
