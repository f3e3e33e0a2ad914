#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_snmp_bench.sh SNMP_BENCH [ROWS] [COLUMNS]
# Serves a ROWS x COLUMNS table from a private snmpd on a free loopback port and runs the
# benchmark against it.
set -eu
bench=$1
rows=${2:-1000}
columns=${3:-3}
dir=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
{
    echo "rocommunity bench 127.0.0.1"
    c=2
    while [ "$c" -le $((columns + 1)) ]; do
        r=1
        while [ "$r" -le "$rows" ]; do
            echo "override .1.3.6.1.4.1.99999.1.1.$c.$r integer $((r * c))"
            r=$((r + 1))
        done
        c=$((c + 1))
    done
} > "$dir/snmpd.conf"
SNMP_PERSISTENT_DIR=$dir MIBS= MIBDIRS=$dir /usr/sbin/snmpd -f -Lf "$dir/snmpd.log" -C -r -c "$dir/snmpd.conf" \
    -p "$dir/snmpd.pid" "udp:127.0.0.1:$port" &
pid=$!
tries=0
until snmpget -v 2c -c bench -t 0.2 -r 0 "127.0.0.1:$port" .1.3.6.1.4.1.99999.1.1.2.1 >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "snmpd did not start" >&2
        exit 1
    fi
done
"$bench" "$port" "$rows" "$columns"
