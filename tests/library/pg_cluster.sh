#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the price library tests.
#   pg_cluster.sh start STATEFILE   initdb and start; STATEFILE receives the socket directory
#   pg_cluster.sh stop STATEFILE    stop and remove the cluster
# The server listens on a Unix socket in its own directory only (no TCP at all). PostgreSQL refuses
# to run as root: run as root (as CI does), the cluster belongs to the user "postgres" and lives in
# a directory made for it, since the build tree may sit where that user cannot go.
set -euo pipefail
action=$1
state=$2

bindir=${BID_PG_BINDIR:-}
if [ -z "$bindir" ]; then
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && bindir=$d
  done
fi
[ -n "$bindir" ] && [ -x "$bindir/initdb" ] || { echo "PostgreSQL (initdb) is not installed" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop() {
  [ -f "$state" ] || return 0
  local dir
  dir=$(cat "$state")
  if [ -n "$dir" ] && [ -d "$dir/data" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$dir" in
    */bid-pg.*) rm -rf "$dir" ;;
  esac
  rm -f "$state"
}

case "$action" in
start)
  stop
  dir=$(mktemp -d "${TMPDIR:-/tmp}/bid-pg.XXXXXX")
  chmod 700 "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
  fi
  echo "$dir" > "$state"
  as_owner "$bindir/initdb" -D "$dir/data" -U bid --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c unix_socket_permissions=0777 -c fsync=off -c max_connections=50" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  # The socket directory must be reachable by the tests (which may run as another user).
  chmod 755 "$dir"
  echo "PostgreSQL test cluster on $dir"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: pg_cluster.sh start|stop STATEFILE" >&2
  exit 2
  ;;
esac
