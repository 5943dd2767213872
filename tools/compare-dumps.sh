#!/bin/sh
# Runs two builds of quillet-dump on the same inputs and fails unless they agree byte for byte:
# standard output and standard error, CSV, JSON and the check's report, and the exit status.
# Made to hold the Windows exporter (under wine) against the Linux one. Both write texts as
# bytes: the shown encoding is each system's own (the ANSI code page on Windows) and may
# rightly differ.
#
# Usage: tools/compare-dumps.sh REFERENCE_DUMP OTHER_DUMP [CORE_TESTS]
#   REFERENCE_DUMP  e.g. build/tools/quillet-dump
#   OTHER_DUMP      e.g. build-win64/tools/quillet-dump.exe (a .exe runs under wine)
#   CORE_TESTS      the Linux core test program (default: beside REFERENCE_DUMP,
#                   ../tests/quillet_core_tests, which a Linux build with its tests makes); it
#                   is run once with its files kept, and every definition it leaves behind is
#                   an input, as is the example.
# Under wine, a definition naming a log by its absolute Linux path still finds it, since the
# current directory lies on wine's drive for "/".
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
reference=$(realpath "$1")
other=$(realpath "$2")
core_tests=$(realpath -m "${3:-$(dirname "$reference")/../tests/quillet_core_tests}")

[ -x "$core_tests" ] || {
    echo "compare-dumps.sh: no core test program at $core_tests; build the Linux tests first" >&2
    exit 1
}

work=$(mktemp -d)
cleanup() {
    # The prefix's wineserver outlives the last program by a few seconds and writes into the
    # prefix as it ends: it is stopped before the prefix goes (a prefix given in WINEPREFIX is
    # the caller's, and stays as it is).
    if [ -z "${WINEPREFIX:-}" ] && [ -d "$work/wine-prefix" ]; then
        WINEPREFIX="$work/wine-prefix" wineserver -k 2>/dev/null || true
        WINEPREFIX="$work/wine-prefix" wineserver -w 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
run_other() {
    case "$other" in
    *.exe) WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$work/wine-prefix} \
        WINEDLLOVERRIDES="mscoree,mshtml=" wine "$other" "$@" ;;
    *) "$other" "$@" ;;
    esac
}

# Wine reports on its prefix when it first makes it: that is done before, not in a compared run.
case "$other" in *.exe) run_other_prefix=1 ;; *) run_other_prefix=0 ;; esac
if [ "$run_other_prefix" = 1 ]; then
    WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$work/wine-prefix} WINEDLLOVERRIDES="mscoree,mshtml=" \
        wine wineboot --init >"$work/wineboot.txt" 2>&1
fi

mkdir -p "$work/kept" "$work/example"
cp "$repo"/examples/* "$work/example/"
# The core tests' own files, each test's directory as it was when the test ended.
QUILLET_KEEP_TEST_FILES="$work/kept" "$core_tests" --gtest_brief=1 >"$work/core-tests.txt" 2>&1 ||
    { cat "$work/core-tests.txt"; exit 1; }

# Console text (standard error, the check's report) ends its lines as its system does: on
# Windows each line feed must follow a carriage return, and the text compares without them.
console_lines() {
    if [ "$run_other_prefix" = 1 ]; then
        if [ "$(tr -cd '\r' <"$1" | wc -c)" != "$(tr -cd '\n' <"$1" | wc -c)" ]; then
            echo "BARE LINE FEEDS: $1 from $definition ($format)"
            differ=$((differ + 1))
        fi
        tr -d '\r' <"$1" >"$1.lines" && mv "$1.lines" "$1"
    fi
}

inputs=0
differ=0
statuses=""
for definition in "$work/example/quillet.def" $(find "$work/kept" -name '*.def' | sort); do
    directory=$(dirname "$definition")
    name=$(basename "$definition")
    for format in csv json check; do
        inputs=$((inputs + 1))
        case "$format" in
        check) set -- --check "$name" ;;
        *) set -- --encoding bytes --format "$format" "$name" ;;
        esac
        status_reference=0
        (cd "$directory" && "$reference" "$@") \
            >"$work/reference.out" 2>"$work/reference.err" || status_reference=$?
        status_other=0
        (cd "$directory" && run_other "$@") \
            >"$work/other.out" 2>"$work/other.err" || status_other=$?
        console_lines "$work/other.err"
        [ "$format" = check ] && console_lines "$work/other.out"
        case " $statuses " in *" $status_reference "*) ;; *) statuses="$statuses $status_reference" ;; esac
        if [ "$status_reference" != "$status_other" ] ||
            ! cmp -s "$work/reference.out" "$work/other.out" ||
            ! cmp -s "$work/reference.err" "$work/other.err"; then
            differ=$((differ + 1))
            echo "DIFFERENT: $definition ($format): exit $status_reference against $status_other"
            cmp "$work/reference.out" "$work/other.out" || true
            cmp "$work/reference.err" "$work/other.err" || true
        fi
    done
done
echo "exit statuses seen:$statuses"
echo "compared $inputs runs on $((inputs / 3)) definitions"
echo "dumps: $((inputs - differ)) passed, $differ failed"
[ "$differ" -eq 0 ] && [ "$inputs" -gt 3 ]
