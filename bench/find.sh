#!/bin/sh
# Find and filter against the export, on the generated 200 MiB log: each round runs
# `quillet-dump --format csv` of the log to /dev/null and quillet-find-bench, which loads the same
# log and then times a find and a filter for a text no row holds (each row's every cell looked
# at) over the loaded table, as the window runs them; prints the medians and the paired medians of
# the find's and the filter's ratio to the same round's export (wall time), with the load average
# before and after. The window's promise: a find or filter at most as long as an export.
#
# Usage: bench/find.sh [BUILD_DIR] (default: build in the repository)
# RUNS (default 5) sets the rounds; the log is shared with bench/run.sh.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${RUNS:-5}
dir=${QUILLET_BENCH_DATA:-$build/bench-logs}/200M

cmake --build "$build" -j "$(nproc)" --target quillet-dump quillet-find-bench >/dev/null
mkdir -p "$dir"
if [ ! -f "$dir/quillet.def" ] || [ ! -f "$dir/generated.log" ] ||
    [ "$repo/tools/genlog.py" -nt "$dir/generated.log" ]; then
    python3 "$repo/tools/genlog.py" --size 200M --seed 1 \
        --log "$dir/generated.log" --definition "$dir/quillet.def"
fi

cd "$dir"
python3 - "$runs" "$build" <<'PY'
import os, statistics, subprocess, sys, time

runs, build = int(sys.argv[1]), sys.argv[2]
dump = [build + "/tools/quillet-dump", "--format", "csv", "quillet.def"]
finder = [build + "/bench/quillet-find-bench", "quillet.def"]

def export_seconds():
    with open(os.devnull, "wb") as sink:
        start = time.monotonic()
        subprocess.run(dump, stdout=sink, check=True)
        return time.monotonic() - start

def find_seconds():
    out = subprocess.run(finder, stdout=subprocess.PIPE, check=True, text=True).stdout
    fields = dict(item.split("=") for item in out.split())
    if fields["found"] != "0" or fields["shown"] != "0":
        sys.exit("the text looked for matched a row: " + out)
    return float(fields["find"]), float(fields["filter"]), int(fields["rows"])

load_before = os.getloadavg()[0]
export, find, filt, rows = [], [], [], 0
for _ in range(runs):
    export.append(export_seconds())
    f, g, rows = find_seconds()
    find.append(f)
    filt.append(g)
load_after = os.getloadavg()[0]
median = statistics.median
print("rows %d, %d rounds, load average %.2f before, %.2f after" % (rows, runs, load_before, load_after))
print("export csv  median %.3f s" % median(export))
print("find        median %.3f s   ratio to the export (paired median) %.3f" %
      (median(find), median(f / e for f, e in zip(find, export))))
print("filter      median %.3f s   ratio to the export (paired median) %.3f" %
      (median(filt), median(f / e for f, e in zip(filt, export))))
PY
