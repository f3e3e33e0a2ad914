#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ten access points, each on its own 127.0.0.x, fetch a 16 MiB image at once, and then store
# one, through the TFTP service (ten module processes announcing their files) and through
# tftpd-hpa, with the same client (curl) in this one run. Prints ours/theirs (at most 1.1 is
# the goal) and the service's resident memory and open descriptors sampled while it served:
# both should stay flat.
# usage: run_tftp_service_bench.sh <tarvo-tftpd> <tftp_module_peer> [MiB, default 16] [rounds, default 3]
set -euo pipefail

tftpd=$1
peer=$2
mib=${3:-16}
rounds=${4:-3}
n=10
work=$(mktemp -d /tmp/tftp-service-bench-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

free_port() { shuf -i 20000-60000 -n 1; }
wait_for() {  # file text: until the file holds the text (10 s at most)
    for _ in $(seq 200); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
    echo "bench: no \"$2\" in $1" >&2; cat "$1" >&2; exit 1
}

mkdir -p "$work/run" "$work/hpa" "$work/out"
chmod 700 "$work/run"
head -c $((mib * 1048576)) /dev/urandom > "$work/image.bin"
cp "$work/image.bin" "$work/hpa/image.bin"

port=$(free_port)
"$tftpd" --service --port "$port" --address 127.0.0.1 --control "$work/run/tarvo-tftpd-$port.sock" \
    2> "$work/service.log" &
svc=$!
pids+=($svc)
wait_for "$work/service.log" "serving UDP port"
for i in $(seq $n); do
    mkdir -p "$work/m$i"
    ln "$work/image.bin" "$work/m$i/image.bin"
    XDG_RUNTIME_DIR=$work/run TARVO_TFTP_CONTROL=$work/none "$peer" --port "$port" --peer "127.0.0.$((10 + i))" \
        --timeout 1000 --get "$work/m$i/image.bin" --put "$work/m$i/upload.bin" > "$work/m$i.log" 2>&1 &
    pids+=($!)
done
for i in $(seq $n); do wait_for "$work/m$i.log" "way user"; done

hpa_port=$(free_port)
/usr/sbin/in.tftpd -L -s "$work/hpa" -c -p -u "$(id -un)" -a "127.0.0.1:$hpa_port" &
pids+=($!)
sleep 0.3
kill -0 "${pids[-1]}" || { echo "bench: tftpd-hpa did not start" >&2; exit 1; }

# Resident memory (kB) and descriptors of the service, five times a second.
( while kill -0 $svc 2>/dev/null; do
      echo "$(awk '/VmRSS/ { print $2 }' /proc/$svc/status) $(ls /proc/$svc/fd | wc -l)"
      sleep 0.2
  done ) > "$work/samples" 2>/dev/null &
pids+=($!)

# Seconds for all ten at once; checks every file that arrived.
together() {  # get|put port root
    local dir=$1 port=$2 root=$3 start end i name cs=()
    start=$(date +%s.%N)
    for i in $(seq $n); do
        if [ "$dir" = get ]; then
            curl -sS --tftp-no-options --interface "127.0.0.$((10 + i))" -o "$work/out/$i" \
                "tftp://127.0.0.1:$port/image.bin" &
        else
            # Each module announced upload.bin for its own device; tftpd-hpa takes new names.
            [ "$root" = ours ] && name=upload.bin || name=upload-$i.bin
            curl -sS --tftp-no-options --interface "127.0.0.$((10 + i))" -T "$work/image.bin" \
                "tftp://127.0.0.1:$port/$name" &
        fi
        cs+=($!)
    done
    for c in "${cs[@]}"; do wait "$c"; done
    end=$(date +%s.%N)
    for i in $(seq $n); do
        if [ "$dir" = get ]; then f=$work/out/$i; elif [ "$root" = ours ]; then f=$work/m$i/upload.bin; else
            f=$work/hpa/upload-$i.bin; fi
        [ "$dir" = put ] && [ "$root" = ours ] && wait_for "$work/m$i.log" "report upload.bin 3"
        cmp -s "$f" "$work/image.bin" || { echo "bench: $dir $i via $root delivered wrong bytes" >&2; exit 1; }
    done
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

best() { sort -g | head -1; }
ours_get=$(for _ in $(seq "$rounds"); do together get "$port" ours; done | best)
hpa_get=$(for _ in $(seq "$rounds"); do together get "$hpa_port" hpa; done | best)
ours_put=$(together put "$port" ours)
hpa_put=$(together put "$hpa_port" hpa)

printf '%d transfers of %d MiB at once   ours [s]   hpa [s]   ratio\n' $n "$mib"
awk -v o="$ours_get" -v h="$hpa_get" 'BEGIN { printf "get (best of %s)            %8.3f  %8.3f  %6.3f\n", '"$rounds"', o, h, o / h }'
awk -v o="$ours_put" -v h="$hpa_put" 'BEGIN { printf "put (one run)              %8.3f  %8.3f  %6.3f\n", o, h, o / h }'
awk 'NF == 2 { if (!r0) r0 = $1; if ($1 < rmin || !rmin) rmin = $1; if ($1 > rmax) rmax = $1;
               if ($2 < fmin || !fmin) fmin = $2; if ($2 > fmax) fmax = $2; n++ }
     END { printf "service while serving (%d samples): RSS %d..%d kB (start %d), descriptors %d..%d\n",
                  n, rmin, rmax, r0, fmin, fmax }' "$work/samples"
