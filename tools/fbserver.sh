#!/usr/bin/env bash
# Starts or stops the local Firebird 3 server for the tests (no service manager needed).
#   fbserver.sh start   prints "started" or "running"
#   fbserver.sh stop
set -euo pipefail
init=/etc/init.d/firebird3.0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
case "${1:-}" in
  start)
    if pidof fbguard >/dev/null 2>&1; then echo running; exit 0; fi
    $sudo "$init" start >/dev/null
    for _ in $(seq 1 50); do
      if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then echo started; exit 0; fi
      sleep 0.2
    done
    echo "Firebird server did not start listening on 3050" >&2
    exit 1
    ;;
  stop)
    $sudo "$init" stop >/dev/null
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
