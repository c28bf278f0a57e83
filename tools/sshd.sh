#!/usr/bin/env bash
# Starts a private sshd on a free loopback port for the tunnel tests.
#   sshd.sh start DIR   writes DIR/env with the HARLOCK_TEST_SSH_* variables
#   sshd.sh stop DIR
set -euo pipefail
cmd=${1:-}; dir=${2:-}
[ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
case "$cmd" in
  start)
    mkdir -p "$dir"; chmod 0700 "$dir"
    ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key" <<<y >/dev/null
    ssh-keygen -q -t ed25519 -N '' -f "$dir/client_key" <<<y >/dev/null
    cp "$dir/client_key.pub" "$dir/authorized_keys"; chmod 0600 "$dir/authorized_keys"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    cat > "$dir/sshd_config" <<CFG
ListenAddress 127.0.0.1
Port $port
HostKey $dir/host_key
AuthorizedKeysFile $dir/authorized_keys
PidFile $dir/sshd.pid
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password
StrictModes no
AllowTcpForwarding yes
UsePAM no
CFG
    [ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
    /usr/sbin/sshd -f "$dir/sshd_config" -E "$dir/sshd.log"
    for _ in $(seq 1 50); do
      if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then break; fi
      sleep 0.1
    done
    cat > "$dir/env" <<ENV
export HARLOCK_TEST_SSH_PORT=$port
export HARLOCK_TEST_SSH_USER=$(id -un)
export HARLOCK_TEST_SSH_KEY=$dir/client_key
export HARLOCK_TEST_SSH_HOST_PUB=$dir/host_key.pub
ENV
    ;;
  stop)
    [ -f "$dir/sshd.pid" ] && kill "$(cat "$dir/sshd.pid")" 2>/dev/null || true
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
