# Sourced by the CI scripts: runs named stages and reports for each its wall time, the processor
# time of everything it ran, and the load average when it started and ended, because the
# machines CI runs on are shared and a time means little without how busy the machine was.
#   stage NAME COMMAND [ARGUMENTS...]   runs COMMAND; its failure ends the run, naming the stage
#   stage_report                         prints the table of stages run so far
ci_stage_table=()

ci_times=$(mktemp)
trap 'rm -f "$ci_times" "$ci_times.cpu"' EXIT
ci_children_cpu() {
    # The second line of `times` is the user and system time of the children waited for. It
    # must run in this shell, not in a subshell of a pipe, which has no children of its own.
    times >"$ci_times"
    awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; i++) { split($i, t, "m"); total += t[1] * 60 + t[2] }
        printf "%.1f", total }' "$ci_times"
}

ci_load() { cut -d' ' -f1-3 /proc/loadavg; }

stage() {
    local name=$1
    shift
    local load_before cpu_before start status=0
    load_before=$(ci_load)
    ci_children_cpu >"$ci_times.cpu"
    cpu_before=$(cat "$ci_times.cpu")
    start=$(date +%s.%N)
    echo "=== stage '$name' starts, load average $load_before"
    "$@" || status=$?
    ci_children_cpu >"$ci_times.cpu"
    local wall cpu load_after
    wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
    cpu=$(awk -v a="$cpu_before" -v b="$(cat "$ci_times.cpu")" 'BEGIN { printf "%.0f", b - a }')
    load_after=$(ci_load)
    ci_stage_table+=("$(printf '%-28s %6d s %6d s   %-16s %-16s %s' "$name" "$wall" "$cpu" \
        "$load_before" "$load_after" "$([ "$status" -eq 0 ] && echo ok || echo "FAILED ($status)")")")
    echo "=== stage '$name' ends after ${wall} s wall, ${cpu} s processor, load average $load_after"
    if [ "$status" -ne 0 ]; then
        echo "=== CI FAILED in stage '$name' (exit status $status)" >&2
        exit "$status"
    fi
}

stage_report() {
    [ ${#ci_stage_table[@]} -gt 0 ] || return 0
    echo "=== stage times"
    printf '%-28s %8s %8s   %-16s %-16s %s\n' stage wall processor "load at start" "load at end" \
        result
    printf '%s\n' "${ci_stage_table[@]}"
}
