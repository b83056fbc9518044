#!/bin/sh
# Runs the fuzz targets of a fuzz build (cmake -DTARVO_FUZZ=ON) side by side:
# each first replays its seed corpus and its regressions (tests/fuzz/corpus/
# and tests/fuzz/regressions/, every input once), then fuzzes for SECONDS
# seconds from them. New inputs go to a temporary folder, never into the
# repository. Exits 1 on any finding (crash, sanitizer report, leak, timeout
# or out-of-memory), whose input is kept in BUILD_DIR/fuzz-findings/.
#
# Usage: tests/fuzz/run_fuzzers.sh BUILD_DIR [SECONDS [TARGET...]]
set -u
build=$(cd "$1" && pwd)
seconds=${2:-30}
shift
[ $# -gt 0 ] && shift
fuzz_dir=$(cd "$(dirname "$0")" && pwd)
targets=${*:-"commands fen config book learn tables uci"}

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
findings="$build/fuzz-findings"

# One target: the replay, then the timed run. A single input may take at
# most 25 seconds.
run_target() {
    t=$1
    binary="$build/fuzz_$t"
    mkdir -p "$work/$t/new" "$work/$t/findings"
    set -- -timeout=25 -rss_limit_mb=2048 -artifact_prefix="$work/$t/findings/"
    [ -f "$fuzz_dir/$t.dict" ] && set -- "$@" -dict="$fuzz_dir/$t.dict"
    inputs="$fuzz_dir/corpus/$t"
    [ -d "$fuzz_dir/regressions/$t" ] && inputs="$inputs $fuzz_dir/regressions/$t"
    # shellcheck disable=SC2086
    if ! "$binary" "$@" -runs=0 $inputs >"$work/$t/replay.log" 2>&1; then
        echo "fuzz $t: an input of the corpus or the regressions fails" >"$work/$t/result"
        cp "$work/$t/replay.log" "$work/$t/log"
        return
    fi
    # shellcheck disable=SC2086
    if "$binary" "$@" -max_total_time="$seconds" -print_final_stats=1 "$work/$t/new" $inputs \
        >"$work/$t/log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log")
        echo "fuzz $t: ${runs:-?} inputs in $seconds s, no finding" >"$work/$t/result"
    else
        echo "fuzz $t: finding" >"$work/$t/result"
    fi
}

for t in $targets; do
    if [ ! -x "$build/fuzz_$t" ]; then
        echo "fuzz $t: no binary $build/fuzz_$t"
        exit 1
    fi
done
for t in $targets; do
    run_target "$t" &
done
wait

status=0
for t in $targets; do cat "$work/$t/result"; done
for t in $targets; do
    case $(cat "$work/$t/result") in
        *"no finding") ;;
        *)
            status=1
            echo "---- fuzz $t:"
            grep -v '^#[0-9]' "$work/$t/log" | tail -60
            mkdir -p "$findings/$t"
            cp "$work/$t/findings/"* "$findings/$t/" 2>/dev/null &&
                echo "fuzz $t: the input is in $findings/$t/"
            ;;
    esac
done
exit $status
