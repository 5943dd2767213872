#!/bin/sh
# Measures the load on generated logs of 10 MiB and 200 MiB: speed against the bare mmap walk of
# the same file's structure, and the CSV and JSON writing of the loaded table against the load
# (quillet-bench), then peak memory and first-load time, each in a process of its own
# (quillet-peak). Prints a summary table at the end.
#
# Usage: bench/run.sh [BUILD_DIR]     (default: build in the repository)
# The logs go to $QUILLET_BENCH_DATA, default BUILD_DIR/bench-logs, and are written again only
# when tools/genlog.py is newer than them. QUILLET_BENCH_SIZES overrides "10M 200M".
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
data=${QUILLET_BENCH_DATA:-$build/bench-logs}
sizes=${QUILLET_BENCH_SIZES:-10M 200M}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "$(nproc)" --target quillet-bench quillet-peak

for size in $sizes; do
    dir=$data/$size
    mkdir -p "$dir"
    # The programs change into the log's directory before they write their results.
    dir=$(cd "$dir" && pwd)
    if [ ! -f "$dir/quillet.def" ] || [ ! -f "$dir/generated.log" ] ||
        [ "$repo/tools/genlog.py" -nt "$dir/generated.log" ]; then
        python3 "$repo/tools/genlog.py" --size "$size" --seed 1 \
            --log "$dir/generated.log" --definition "$dir/quillet.def"
    fi
    echo "== $size: load against the bare mmap walk"
    "$build/bench/quillet-bench" "$dir/quillet.def" --benchmark_repetitions=5 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        --benchmark_out="$dir/bench.json" --benchmark_out_format=json
    echo "== $size: one load and one mmap walk, each in a fresh process"
    "$build/bench/quillet-peak" load "$dir/quillet.def" | tee "$dir/peak-load.txt"
    "$build/bench/quillet-peak" walk "$dir/quillet.def" | tee "$dir/peak-walk.txt"
done

python3 - "$data" $sizes <<'EOF'
import json, sys

data, sizes = sys.argv[1], sys.argv[2:]
MIB = 1 << 20

def medians(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    return {r["run_name"].split("/")[0]: r for r in runs if r.get("aggregate_name") == "median"}

def fields(path):
    with open(path) as f:
        return dict(item.split("=") for item in f.read().split())

print()
print("%-6s %11s %11s %9s %13s %12s %9s %9s %10s %9s %9s" % (
    "log", "walk MiB/s", "load MiB/s", "load/walk", "load rec/s", "1st load s",
    "1st/walk", "peak MiB", "peak/log", "csv/load", "json/load"))
for size in sizes:
    runs = medians("%s/%s/bench.json" % (data, size))
    walk, load = runs["mmap_walk"], runs["load"]
    peak, fresh_walk = fields("%s/%s/peak-load.txt" % (data, size)), \
        fields("%s/%s/peak-walk.txt" % (data, size))
    print("%-6s %11.0f %11.0f %9.2f %13.0f %12.3f %9.2f %9.1f %10.2f %9.2f %9.2f" % (
        size, walk["bytes_per_second"] / MIB, load["bytes_per_second"] / MIB,
        load["real_time"] / walk["real_time"], load["records/s"],
        float(peak["seconds"]), float(peak["seconds"]) / float(fresh_walk["seconds"]),
        int(peak["peak_kb"]) / 1024, float(peak["peak_per_log_byte"]),
        runs["csv_write"]["real_time"] / load["real_time"],
        runs["json_write"]["real_time"] / load["real_time"]))
print("walk: the bare mmap walk of the log's structure; load/walk: medians of 5 repetitions of "
      "each, interleaved, in one run; 1st load: a fresh process's only load against a fresh walk;")
print("csv/load, json/load: writing the loaded table alone, to a sink that discards it, against "
      "the load (an export takes 1 + this times the load; bench/export.sh measures it whole).")
print("targets: load within 3 times the walk; peak memory within 1.5 times the log size; "
      "writing within 1 (CSV) and 1.5 (JSON) times the load.")
EOF
