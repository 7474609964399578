#!/usr/bin/env bash
# Times bitlist for word lengths 20 to 26 against `head -c` writing the same number of bytes
# into the same folder, without and with a `sync` of the file (bitlist syncs its table to the
# disk before it renames it into place), and reports bitlist's peak resident memory.
#   bench/bitlist.sh [path/to/bitlist] [folder]
set -euo pipefail
bitlist=${1:-build/bitlist/bitlist}
folder=${2:-$(mktemp -d)}
out="$folder/bench-table.txt"
runs=3

# Prints the fastest of $runs runs of the command, in milliseconds.
fastest_ms() {
    local best=""
    for _ in $(seq "$runs"); do
        rm -f "$out"
        local start end
        start=$(date +%s%N)
        "$@" > /dev/null
        end=$(date +%s%N)
        local ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

printf '%3s %12s %10s %10s %7s %10s %7s %9s\n' \
    n bytes bitlist_ms head_ms ratio synced_ms ratio peak_kB
for n in 20 21 22 23 24 25 26; do
    bytes=$(( (1 << n) * (n + 2) ))
    t_bitlist=$(fastest_ms "$bitlist" "$out" "$n")
    t_head=$(fastest_ms sh -c "head -c $bytes /dev/zero > '$out'")
    t_synced=$(fastest_ms sh -c "head -c $bytes /dev/zero > '$out' && sync '$out'")
    rm -f "$out"
    peak=$( { /usr/bin/time -f '%M' "$bitlist" "$out" "$n" > /dev/null; } 2>&1 )
    rm -f "$out"
    ratio=$(awk -v a="$t_bitlist" -v b="$t_head" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    ratio_synced=$(awk -v a="$t_bitlist" -v b="$t_synced" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    printf '%3d %12d %10d %10d %7s %10d %7s %9s\n' \
        "$n" "$bytes" "$t_bitlist" "$t_head" "$ratio" "$t_synced" "$ratio_synced" "$peak"
done
