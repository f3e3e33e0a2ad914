#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times get and put of one image with tftp-hpa and atftp (512-byte blocks) against
# tarvo-tftpd and against tftpd-hpa, both on loopback high ports in this one run, and prints
# ours/theirs for each: at most 1.0 means we are as fast or faster.
# usage: run_tftp_bench.sh <path to tarvo-tftpd> [MiB, default 16] [runs, default 5]
set -euo pipefail

ours_bin=$1
mib=${2:-16}
runs=${3:-5}
work=$(mktemp -d /tmp/tftp-bench-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {  # a random high port; the servers' start-up check catches a clash
    shuf -i 20000-60000 -n 1
}

mkdir -p "$work/ours" "$work/hpa" "$work/out"
head -c $((mib * 1048576)) /dev/urandom > "$work/image.bin"
cp "$work/image.bin" "$work/ours/image.bin"
cp "$work/image.bin" "$work/hpa/image.bin"

ours_port=$(free_port)
"$ours_bin" --root "$work/ours" --port "$ours_port" --address 127.0.0.1 2>/dev/null >/dev/null &
pids+=($!)
hpa_port=$(free_port)
/usr/sbin/in.tftpd -L -s "$work/hpa" -c -p -u "$(id -un)" -a "127.0.0.1:$hpa_port" &
pids+=($!)
sleep 0.5  # both servers bind before the first client starts
for p in "${pids[@]}"; do
    kill -0 "$p" 2>/dev/null || { echo "bench: a server did not start (port in use?)" >&2; exit 1; }
done

# Seconds for one transfer; checks the bytes that arrived.
transfer() {  # client direction port root
    local client=$1 dir=$2 port=$3 root=$4 out="$work/out/got.bin" start end
    rm -f "$out" "$root/put.bin"
    start=$(date +%s.%N)
    case "$client-$dir" in
    tftp-hpa-get) tftp -m binary 127.0.0.1 "$port" -c get image.bin "$out" ;;
    tftp-hpa-put) tftp -m binary 127.0.0.1 "$port" -c put "$work/image.bin" put.bin ;;
    atftp-get) atftp -g -r image.bin -l "$out" 127.0.0.1 "$port" ;;
    atftp-put) atftp -p -l "$work/image.bin" -r put.bin 127.0.0.1 "$port" ;;
    esac
    end=$(date +%s.%N)
    if [ "$dir" = get ]; then cmp -s "$out" "$work/image.bin"; else cmp -s "$root/put.bin" "$work/image.bin"; fi \
        || { echo "bench: $client $dir against $root delivered wrong bytes" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

# The machine is shared, so the two servers take turns run by run and each keeps its fastest.
printf '%-9s %-4s %10s %10s %7s\n' client dir "ours [s]" "hpa [s]" ratio
for client in tftp-hpa atftp; do
    for dir in get put; do
        o="" h=""
        for _ in $(seq "$runs"); do
            t=$(transfer "$client" "$dir" "$ours_port" "$work/ours")
            if [ -z "$o" ] || awk -v t="$t" -v b="$o" 'BEGIN { exit !(t < b) }'; then o=$t; fi
            t=$(transfer "$client" "$dir" "$hpa_port" "$work/hpa")
            if [ -z "$h" ] || awk -v t="$t" -v b="$h" 'BEGIN { exit !(t < b) }'; then h=$t; fi
        done
        awk -v c="$client" -v d="$dir" -v o="$o" -v h="$h" \
            'BEGIN { printf "%-9s %-4s %10.3f %10.3f %7.3f\n", c, d, o, h, o / h }'
    done
done
