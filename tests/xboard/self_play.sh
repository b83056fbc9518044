#!/bin/bash
# Plays Tarvo against itself under real XBoard instances in match mode, many
# at once, each under its own Xvfb, with XBoard checking moves, claims, mates
# and clocks, and reports per variant and in total the games played, the
# results, the engine faults and the endings where XBoard's rules differ from
# Tarvo's (self_play_report.py tells them apart).
#
# usage: self_play.sh ENGINE OUTDIR VARIANTS GAMES TC INC|mps:N [PARALLEL]
#
#   ENGINE    the engine binary, e.g. build/tarvo
#   OUTDIR    where the games go; OUTDIR/VARIANT/NN is one XBoard instance
#             (games.pgn, debug.log, guard.log, xboard.out, first/, second/),
#             and OUTDIR/report.txt the report. Folders of the variants played
#             are emptied first.
#   VARIANTS  space-separated XBoard variant names, e.g. "normal crazyhouse"
#   GAMES     games per variant, split over up to PARALLEL instances, each
#             playing its share with -mg (colours alternate)
#   TC        XBoard's minutes[:seconds], e.g. 0:10
#   INC|mps:N an increment in seconds (0.1, 2, 0) for base plus increment, or
#             mps:N for TC per N moves
#   PARALLEL  XBoard instances at once over all variants (default 4)
#
#   self_play.sh build/tarvo /tmp/sp "normal crazyhouse suicide giveaway losers" 100 0:10 0.1 10
#   self_play.sh build/tarvo /tmp/sp normal 50 0:30 mps:40 10
#
# Each instance starts both engines, each through tests/xboard/engine-guard
# (so a crash or a lost pong ends the game instead of hanging XBoard), in a
# fresh working folder holding a copy of books/*.opn, with a private HOME and
# a time bound. The environment variable SELF_PLAY_PING_TIMEOUT sets the
# seconds the guard waits for a pong (default 30).
#
# Exit status: 0 no engine fault, 1 engine faults (see the report), 2 usage or
# setup error, 77 XBoard or Xvfb is not installed.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
books=$(cd "$here/../../books" && pwd)

usage() { sed -n '8,24p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }
die() { echo "self_play: $*" >&2; exit 2; }

[ $# -eq 6 ] || [ $# -eq 7 ] || usage
engine=$1 out=$2 variants=$3 games=$4 tc=$5 control=$6 parallel=${7:-4}
ping_timeout=${SELF_PLAY_PING_TIMEOUT:-30}

xboard=$(command -v xboard || ls /usr/games/xboard 2>/dev/null)
if [ -z "$xboard" ] || ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIPPED: XBoard or Xvfb is not installed (packages xboard, xvfb, xauth)"
    exit 77
fi

[[ $games =~ ^[1-9][0-9]*$ ]] || die "GAMES must be a positive number: $games"
[[ $parallel =~ ^[1-9][0-9]*$ ]] || die "PARALLEL must be a positive number: $parallel"
[[ $tc =~ ^[0-9]+(:[0-5][0-9])?$ ]] || die "TC must be minutes[:seconds]: $tc"
[[ $ping_timeout =~ ^[0-9]+$ ]] || die "SELF_PLAY_PING_TIMEOUT must be whole seconds"
base=$(( 10#${tc%%:*} * 60 ))
[[ $tc == *:* ]] && base=$(( base + 10#${tc##*:} ))
[ "$base" -gt 0 ] || die "TC must be more than zero"
# The time bound of an instance is a back stop only (the guard and XBoard's
# flag end stuck games): it allows each side its whole base time three
# times over and 250 moves of increment, or, classical, 250 moves' sessions.
if [[ $control =~ ^mps:([1-9][0-9]*)$ ]]; then
    mps=${BASH_REMATCH[1]}
    tcargs=(-tc "$tc" -mps "$mps")
    per_game=$(( 2 * base * ((250 + mps - 1) / mps) + 30 ))
    label="$tc per $mps moves"
elif [[ $control =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
    tcargs=(-tc "$tc" -inc "$control")
    per_game=$(awk -v b="$base" -v i="$control" 'BEGIN { printf "%d", 6 * b + 500 * i + 30 }')
    label="$tc+$control"
else
    die "the sixth argument is an increment in seconds or mps:N: $control"
fi
for v in $variants; do
    case $v in
        normal | crazyhouse | suicide | giveaway | losers) ;;
        bughouse) die "XBoard plays bughouse only on a chess server" ;;
        *) die "unknown variant: $v" ;;
    esac
done
[ -n "$variants" ] || die "no variants"

case $engine in /*) ;; *) engine=$PWD/$engine ;; esac
[ -f "$engine" ] && [ -x "$engine" ] || die "engine not executable: $engine"
mkdir -p "$out" || die "cannot create $out"
out=$(cd "$out" && pwd)
# XBoard splits engine commands at spaces, without a shell.
case "$engine$out$here" in *' '*) die "paths with spaces do not survive XBoard's command line" ;; esac

# One XBoard instance: a fresh folder, its own X server, and the match.
run_instance() { # DIR VARIANT GAMES
    local dir=$1 variant=$2 n=$3 xvfb tpid disp limit rc
    rm -rf "$dir"
    mkdir -p "$dir/home" "$dir/first" "$dir/second"
    cp "$books"/*.opn "$dir/first"
    cp "$books"/*.opn "$dir/second"
    echo "$n" > "$dir/asked"
    limit=$(( n * per_game + 60 ))
    # -displayfd lets the server pick a free display, so instances never race
    # for a number.
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    tpid=
    trap 'kill $tpid $xvfb 2>/dev/null; exit 143' TERM INT
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    disp=$(tr -dc 0-9 < "$dir/display")
    if [ -z "$disp" ]; then
        echo "Xvfb did not start" > "$dir/xboard.out"
        echo 2 > "$dir/status"
        kill "$xvfb" 2>/dev/null
        return
    fi
    (
        cd "$dir" || exit 2
        exec env DISPLAY=":$disp" HOME="$dir/home" timeout -k 10 "$limit" "$xboard" \
            -fcp "$here/engine-guard -l $dir/guard.log -n first -p $ping_timeout $engine" -fd "$dir/first" \
            -scp "$here/engine-guard -l $dir/guard.log -n second -p $ping_timeout $engine" -sd "$dir/second" \
            -variant "$variant" -mg "$n" "${tcargs[@]}" \
            -sgf "$dir/games.pgn" -debug -nameOfDebugFile "$dir/debug.log" \
            -xexit -xpopup -saveSettingsOnExit false -soundProgram "" \
            -autoCallFlag true -testClaims true -checkMates true -materialDraws true \
            -trivialDraws false -xponder -matchPause 1000
    ) > "$dir/xboard.out" 2>&1 &
    tpid=$!
    wait "$tpid"
    rc=$?
    echo "$rc" > "$dir/status"
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
}

# The games of each variant go to up to PARALLEL instances, as evenly as
# possible; all instances share one pool of PARALLEL slots.
jobs_list=()
for v in $variants; do
    rm -rf "${out:?}/$v"
    k=$(( games < parallel ? games : parallel ))
    for i in $(seq 1 "$k"); do
        n=$(( games / k + (i <= games % k ? 1 : 0) ))
        jobs_list+=("$v $(printf %02d "$i") $n")
    done
done
rm -f "$out/report.txt"

running=()
stop() {
    for p in "${running[@]}"; do kill "$p" 2>/dev/null; done
    wait
    exit 130
}
trap stop INT TERM

echo "self_play: $(basename "$engine") against itself, $label, $games games per variant" \
     "over ${#jobs_list[@]} XBoard instances, $parallel at a time, in $out"
start=$(date +%s)
for job in "${jobs_list[@]}"; do
    read -r v i n <<< "$job"
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    run_instance "$out/$v/$i" "$v" "$n" &
    running+=($!)
done
wait
echo "self_play: all instances ended after $(( $(date +%s) - start )) s"

python3 "$here/self_play_report.py" "$out" $variants > "$out/report.txt"
rc=$?
cat "$out/report.txt"
[ $rc -le 1 ] || exit 2
exit $rc
