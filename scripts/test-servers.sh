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

# Whether the Firebird server on the port takes the test credentials: it
# opens the test database, or makes it when there is none yet.
firebird_answers() {
  (echo > /dev/tcp/127.0.0.1/"$QUINTOR_TEST_FB_PORT") 2>/dev/null || return 1
  local url="127.0.0.1/$QUINTOR_TEST_FB_PORT:$QUINTOR_TEST_FB_DATABASE"
  if [ -f "$QUINTOR_TEST_FB_DATABASE" ]; then
    echo "quit;" | ISC_USER="$QUINTOR_TEST_FB_USER" ISC_PASSWORD="$QUINTOR_TEST_FB_PASSWORD" \
      isql-fb -q -bail "$url" >/dev/null 2>&1
  else
    printf "create database '%s' default character set UTF8;\n" "$url" |
      ISC_USER="$QUINTOR_TEST_FB_USER" ISC_PASSWORD="$QUINTOR_TEST_FB_PASSWORD" isql-fb -q -bail >/dev/null 2>&1
  fi
}

# The process id this script recorded for the guardian it started, when that
# process still runs as the guardian; nothing otherwise (a recycled id is not
# ours).
our_firebird_guard() {
  local pidfile="$QUINTOR_TEST_RUNDIR/fbguard.pid" pid
  [ -f "$pidfile" ] || return 1
  pid=$(cat "$pidfile")
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = fbguard ] || return 1
  echo "$pid"
}

start_firebird() {
  local sec=/var/lib/firebird/3.0/system/security3.fdb
  local pidfile="$QUINTOR_TEST_RUNDIR/fbguard.pid"
  if firebird_answers; then
    log "Firebird on 127.0.0.1:$QUINTOR_TEST_FB_PORT"
    return
  fi
  # A server this script started that no longer takes the credentials is
  # restarted; it is stopped by the id recorded when it was started. Any
  # other server is left alone: other users' work may depend on it.
  local guard
  if guard=$(our_firebird_guard); then
    kill "$guard" 2>/dev/null || true
    for _ in $(seq 1 40); do [ -d "/proc/$guard" ] || break; sleep 0.5; done
  fi
  if (echo > /dev/tcp/127.0.0.1/"$QUINTOR_TEST_FB_PORT") 2>/dev/null || pgrep -x firebird >/dev/null; then
    log "a Firebird server that this script did not start runs and does not take the test credentials;"
    log "stop it, or set QUINTOR_TEST_FB_USER and QUINTOR_TEST_FB_PASSWORD to an account it has"
    exit 1
  fi
  # Set the SYSDBA password through an embedded connection while no server holds the file.
  printf "create or alter user %s password '%s' using plugin Srp;\ncommit;\n" \
    "$QUINTOR_TEST_FB_USER" "$QUINTOR_TEST_FB_PASSWORD" | isql-fb -q -user SYSDBA "$sec" >/dev/null
  chown firebird:firebird "$sec"
  mkdir -p /run/firebird3.0 && chown firebird:firebird /run/firebird3.0
  # The guardian runs in the background under its own id, which is recorded
  # so that only this server is ever stopped by the script.
  rm -f "$pidfile"
  start-stop-daemon --start --quiet --background --make-pidfile --pidfile "$pidfile" --chuid firebird \
    --exec /usr/sbin/fbguard -- -forever >/dev/null 2>&1 || true
  for _ in $(seq 1 60); do
    (echo > /dev/tcp/127.0.0.1/"$QUINTOR_TEST_FB_PORT") 2>/dev/null && break
    sleep 0.5
  done
  firebird_answers || { log "Firebird did not start"; exit 1; }
  log "Firebird on 127.0.0.1:$QUINTOR_TEST_FB_PORT"
}

start_mariadb
start_firebird

for v in QUINTOR_TEST_MYSQL_PORT QUINTOR_TEST_MYSQL_USER QUINTOR_TEST_MYSQL_PASSWORD QUINTOR_TEST_MYSQL_DATABASE \
         QUINTOR_TEST_FB_PORT QUINTOR_TEST_FB_USER QUINTOR_TEST_FB_PASSWORD QUINTOR_TEST_FB_DATABASE; do
  printf 'export %s=%q\n' "$v" "${!v}"
done
echo "export QUINTOR_TEST_MYSQL_HOST=127.0.0.1 QUINTOR_TEST_FB_HOST=127.0.0.1"
