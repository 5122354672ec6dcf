#!/usr/bin/env bash
# Starts the database servers the tests run against: a private MariaDB instance and
# the Firebird 3 server, both on loopback only. Prints the environment the tests read
# (source its output). Credentials come from the environment; the defaults below are
# test-only settings of this script, never used by the program itself.
set -euo pipefail

: "${QUINTOR_TEST_RUNDIR:=/tmp/quintor-test-servers}"
: "${QUINTOR_TEST_MYSQL_PORT:=33306}"
: "${QUINTOR_TEST_MYSQL_USER:=quintor}"
: "${QUINTOR_TEST_MYSQL_PASSWORD:=quintor-test}"
: "${QUINTOR_TEST_MYSQL_DATABASE:=quintor_test}"
: "${QUINTOR_TEST_FB_PORT:=3050}"
: "${QUINTOR_TEST_FB_USER:=SYSDBA}"
: "${QUINTOR_TEST_FB_PASSWORD:=quintor-test}"
: "${QUINTOR_TEST_FB_DATABASE:=/var/lib/firebird/3.0/data/quintor_test.fdb}"

log() { echo "test-servers: $*" >&2; }
mkdir -p "$QUINTOR_TEST_RUNDIR"

start_mariadb() {
  local dir="$QUINTOR_TEST_RUNDIR/mariadb"
  local sock="$dir/mysqld.sock"
  if mariadb-admin --socket="$sock" -uroot ping >/dev/null 2>&1; then
    log "MariaDB already running"
  else
    rm -rf "$dir" && mkdir -p "$dir/data"
    mariadb-install-db --no-defaults --user=root --datadir="$dir/data" --auth-root-authentication-method=socket \
      >"$dir/install.log" 2>&1
    mariadbd --no-defaults --user=root --datadir="$dir/data" --socket="$sock" --pid-file="$dir/mysqld.pid" \
      --bind-address=127.0.0.1 --port="$QUINTOR_TEST_MYSQL_PORT" --skip-name-resolve \
      --log-error="$dir/error.log" >/dev/null 2>&1 &
    for _ in $(seq 1 60); do
      mariadb-admin --socket="$sock" -uroot ping >/dev/null 2>&1 && break
      sleep 0.5
    done
    mariadb-admin --socket="$sock" -uroot ping >/dev/null 2>&1 || { log "MariaDB did not start"; cat "$dir/error.log" >&2; exit 1; }
  fi
  mariadb --socket="$sock" -uroot <<SQL
CREATE USER IF NOT EXISTS '${QUINTOR_TEST_MYSQL_USER}'@'127.0.0.1' IDENTIFIED BY '${QUINTOR_TEST_MYSQL_PASSWORD}';
ALTER USER '${QUINTOR_TEST_MYSQL_USER}'@'127.0.0.1' IDENTIFIED BY '${QUINTOR_TEST_MYSQL_PASSWORD}';
GRANT ALL PRIVILEGES ON *.* TO '${QUINTOR_TEST_MYSQL_USER}'@'127.0.0.1' WITH GRANT OPTION;
CREATE DATABASE IF NOT EXISTS \`${QUINTOR_TEST_MYSQL_DATABASE}\`;
FLUSH PRIVILEGES;
SQL
  log "MariaDB on 127.0.0.1:$QUINTOR_TEST_MYSQL_PORT"
}

start_firebird() {
  local sec=/var/lib/firebird/3.0/system/security3.fdb
  # A server started by the system (with a password we do not know) is restarted on our terms.
  if pgrep -x firebird >/dev/null && [ ! -f "$QUINTOR_TEST_RUNDIR/firebird.started" ]; then
    pkill -x fbguard || true; pkill -x firebird || true
    for _ in $(seq 1 20); do pgrep -x firebird >/dev/null || break; sleep 0.5; done
  fi
  if ! pgrep -x firebird >/dev/null; then
    # Set the SYSDBA password through an embedded connection while no server holds the file.
    printf "create or alter user %s password '%s' using plugin Srp;\ncommit;\n" \
      "$QUINTOR_TEST_FB_USER" "$QUINTOR_TEST_FB_PASSWORD" | isql-fb -q -user SYSDBA "$sec" >/dev/null
    chown firebird:firebird "$sec"
    mkdir -p /run/firebird3.0 && chown firebird:firebird /run/firebird3.0
    su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever" >/dev/null 2>&1 || true
    touch "$QUINTOR_TEST_RUNDIR/firebird.started"
    for _ in $(seq 1 60); do
      (echo > /dev/tcp/127.0.0.1/"$QUINTOR_TEST_FB_PORT") 2>/dev/null && break
      sleep 0.5
    done
  fi
  (echo > /dev/tcp/127.0.0.1/"$QUINTOR_TEST_FB_PORT") 2>/dev/null || { log "Firebird did not start"; exit 1; }
  if [ ! -f "$QUINTOR_TEST_FB_DATABASE" ]; then
    printf "create database '127.0.0.1/%s:%s' user '%s' password '%s' default character set UTF8;\n" \
      "$QUINTOR_TEST_FB_PORT" "$QUINTOR_TEST_FB_DATABASE" "$QUINTOR_TEST_FB_USER" "$QUINTOR_TEST_FB_PASSWORD" \
      | isql-fb -q >/dev/null
  fi
  log "Firebird on 127.0.0.1:$QUINTOR_TEST_FB_PORT"
}

start_mariadb
start_firebird

for v in QUINTOR_TEST_MYSQL_PORT QUINTOR_TEST_MYSQL_USER QUINTOR_TEST_MYSQL_PASSWORD QUINTOR_TEST_MYSQL_DATABASE \
         QUINTOR_TEST_FB_PORT QUINTOR_TEST_FB_USER QUINTOR_TEST_FB_PASSWORD QUINTOR_TEST_FB_DATABASE; do
  printf 'export %s=%q\n' "$v" "${!v}"
done
echo "export QUINTOR_TEST_MYSQL_HOST=127.0.0.1 QUINTOR_TEST_FB_HOST=127.0.0.1"
