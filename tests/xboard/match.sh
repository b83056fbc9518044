#!/bin/bash
# Plays a match between two engine commands under real XBoard instances in
# match mode, headless, and reports engine 1's wins, draws and losses, its
# score, an Elo estimate with its 95 % interval, and every abnormal ending
# with the engine it is blamed on (match_report.py).
#
# usage: match.sh [options] 'ENGINE1 CMD' 'ENGINE2 CMD' VARIANT GAMES TC [INC]
#
#   ENGINE CMD  an xboard-protocol engine command (or a UCI one, see --uci1);
#               XBoard splits it at spaces, without a shell. A program path
#               with a slash is taken from the current folder, a bare name
#               from PATH (/usr/games added).
#   VARIANT     normal, crazyhouse, suicide, giveaway or losers
#   GAMES       games in all; colours alternate, engine 1 is white in the
#               first game of every pair
#   TC          XBoard's minutes[:seconds], e.g. 0:10
#   INC         increment in seconds (0.1, 2, 0); without it TC is for every
#               40 moves (--mps changes the 40)
#
# options:
#   -j, --jobs N       XBoard instances side by side (default 1); the games go
#                      to them in pairs, so each plays both colours equally
#   -o, --out DIR      output folder (default: a new one under $TMPDIR)
#   -1, --dir1 DIR     working folder of engine 1, shared by all instances;
#   -2, --dir2 DIR     of engine 2. Default: a fresh folder per instance and
#                      engine holding a copy of books/*.opn, so Tarvo finds
#                      its opening books and its learn files start empty
#   --tables DIR       suicide endgame tables (a folder that buildegtb wrote),
#                      linked as stb/ into every such fresh folder
#   --uci1, --uci2     that engine speaks UCI: XBoard runs it through its
#                      adapter, Debian's polyglot (-firstIsUCI), behind the
#                      engine guard (tests/xboard/uci-adapter); polyglot's
#                      log of both sides goes to OUT/NN/polyglotN.log
#   --options1 'A=B,C=D', --options2 '...'
#                      engine options set through the protocol (XBoard's
#                      -firstOptions/-secondOptions), e.g. 'Style=strong';
#                      for a UCI engine polyglot turns them into setoption
#   --odds1 N, --odds2 N
#                      time odds: that engine gets 1/N of the time (XBoard's
#                      -firstTimeOdds/-secondTimeOdds)
#   --mps N            moves per session without INC (default 40)
#   --timeout SECS     time bound of each instance (default: from its games)
#   --ping SECS        the engine guard kills an engine that leaves a ping
#                      unanswered this long (default 30, 0 = never)
#   --xboard 'ARGS'    further XBoard options, split at spaces, added last
#
#   match.sh -j 3 build/tarvo tests/xboard/fairymax-safe normal 6 0:10 0.1
#   match.sh -j 3 --options2 Style=strong build/tarvo build/tarvo normal 40 0:10 0.1
#   match.sh --uci1 --options1 Style=strong build/tarvo phalanx normal 20 1 0
#
# Every engine runs behind tests/xboard/engine-guard, so a crash or a lost
# pong ends the game (blamed on that engine) instead of hanging XBoard.
# XBoard checks moves and claims (-testClaims), mates and material draws,
# calls flags and keeps pondering off; it does not animate moves, since the
# animation of a move (about 70 ms) is charged to the clock of the engine
# that answers it. OUT/NN/ is one instance (games.pgn,
# debug.log, guard.log, xboard.out, engine1/, engine2/, polyglotN.log for a UCI
# engine, and uci naming the UCI engines); OUT/games.pgn holds
# all games, numbered through, and OUT/report.txt the report.
#
# Exit status: 0 all games played, none abnormal; 1 abnormal endings or
# games missing (see the report); 2 usage or setup error.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
books=$(cd "$here/../../books" && pwd)

usage() { sed -n '7,58p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }
die() { echo "match: $*" >&2; exit 2; }

jobs_n=1 out="" dir1="" dir2="" tables="" opts1="" opts2="" odds1=1 odds2=1 mps=40 limit="" ping=30 extra=""
uci1=false uci2=false
args=()
while [ $# -gt 0 ]; do
    case $1 in
        -h | --help) usage ;;
        --uci1) uci1=true; shift ;;
        --uci2) uci2=true; shift ;;
        -j | --jobs | -o | --out | -1 | --dir1 | -2 | --dir2 | --options1 | --options2 | \
        --odds1 | --odds2 | --mps | --timeout | --ping | --xboard | --tables)
            [ $# -ge 2 ] || die "$1 needs a value"
            case $1 in
                -j | --jobs) jobs_n=$2 ;;
                -o | --out) out=$2 ;;
                -1 | --dir1) dir1=$2 ;;
                -2 | --dir2) dir2=$2 ;;
                --options1) opts1=$2 ;;
                --options2) opts2=$2 ;;
                --odds1) odds1=$2 ;;
                --odds2) odds2=$2 ;;
                --mps) mps=$2 ;;
                --timeout) limit=$2 ;;
                --ping) ping=$2 ;;
                --xboard) extra=$2 ;;
                --tables) tables=$2 ;;
            esac
            shift 2 ;;
        --) shift; args+=("$@"); break ;;
        -?*) die "unknown option $1 (--help lists them)" ;;
        *) args+=("$1"); shift ;;
    esac
done
[ ${#args[@]} -eq 5 ] || [ ${#args[@]} -eq 6 ] || usage
e1=${args[0]} e2=${args[1]} variant=${args[2]} games=${args[3]} tc=${args[4]} inc=${args[5]:-}

[[ $games =~ ^[1-9][0-9]*$ ]] || die "GAMES must be a positive number: $games"
[[ $jobs_n =~ ^[1-9][0-9]*$ ]] || die "--jobs must be a positive number: $jobs_n"
[[ $tc =~ ^[0-9]+(:[0-5][0-9])?$ ]] || die "TC must be minutes[:seconds]: $tc"
[ -z "$inc" ] || [[ $inc =~ ^[0-9]+(\.[0-9]+)?$ ]] || die "INC must be seconds, e.g. 2 or 0.5: $inc"
[[ $mps =~ ^[1-9][0-9]*$ ]] || die "--mps must be a positive number: $mps"
[[ $odds1 =~ ^[1-9][0-9]*$ && $odds2 =~ ^[1-9][0-9]*$ ]] || die "time odds must be whole factors: $odds1 $odds2"
[[ $ping =~ ^[0-9]+$ ]] || die "--ping must be whole seconds: $ping"
[ -z "$limit" ] || [[ $limit =~ ^[1-9][0-9]*$ ]] || die "--timeout must be whole seconds: $limit"
case $variant in
    normal | crazyhouse | suicide | giveaway | losers) ;;
    bughouse) die "XBoard plays bughouse only on a chess server" ;;
    *) die "unknown variant: $variant" ;;
esac
export PATH=$PATH:/usr/games
for t in xboard Xvfb timeout python3; do
    command -v $t >/dev/null || die "$t is not installed (Debian: xboard xvfb xauth python3)"
done
if $uci1 || $uci2; then
    command -v polyglot >/dev/null || die "polyglot, XBoard's UCI adapter, is not installed (Debian: polyglot)"
fi

# A relative program path becomes absolute, since XBoard starts each engine
# in its own folder; XBoard pops up a dialog and waits for ever when it cannot
# start one, so the program is checked here.
absprog() { # CMD -> CMD
    local prog=${1%% *} rest=""
    [[ $1 == *' '* ]] && rest=" ${1#* }"
    [[ $prog == */* && $prog != /* ]] && prog=$PWD/${prog#./}
    case $prog in
        */*) [ -f "$prog" ] && [ -x "$prog" ] || die "engine program not executable: $prog" ;;
        *) command -v "$prog" >/dev/null || die "engine program not in PATH: $prog" ;;
    esac
    echo "$prog$rest"
}
e1=$(absprog "$e1") || exit 2
e2=$(absprog "$e2") || exit 2
for d in dir1 dir2 tables; do
    [ -z "${!d}" ] && continue
    p=$(cd "${!d}" 2>/dev/null && pwd) || die "no such folder: ${!d}"
    printf -v "$d" %s "$p"
done
[ -n "$out" ] || out=$(mktemp -d -t "match-$(date +%Y%m%d-%H%M%S)-XXXXXX")
mkdir -p "$out" || die "cannot create $out"
out=$(cd "$out" && pwd)
case "$out$here$dir1$dir2${e1%% *}${e2%% *}" in
    *' '*) die "paths with spaces do not survive XBoard's command line" ;;
esac

base=$(( 10#${tc%%:*} * 60 ))
[[ $tc == *:* ]] && base=$(( base + 10#${tc##*:} ))
[ "$base" -gt 0 ] || die "TC must be more than zero"
# The time bound is a back stop (the guard and XBoard's flag end stuck
# games): each side's base time three times over and 250 moves of
# increment, or 250 moves' sessions.
if [ -n "$inc" ]; then
    tcargs=(-tc "$tc" -inc "$inc")
    per_game=$(awk -v b="$base" -v i="$inc" 'BEGIN { printf "%d", 6 * b + 500 * i + 30 }')
    label="$tc+$inc"
else
    tcargs=(-tc "$tc" -mps "$mps")
    per_game=$(( 2 * base * ((250 + mps - 1) / mps) + 30 ))
    label="$tc per $mps moves"
fi
read -r -a extra_args <<< "$extra"

# One XBoard instance in DIR playing N games, under its own X server.
run_instance() { # DIR N
    local dir=$1 n=$2 d1=$dir1 d2=$dir2 fcp scp prog i e xvfb tpid disp rc uci=()
    rm -rf "$dir"
    mkdir -p "$dir/home"
    echo "$n" > "$dir/asked"
    if [ -z "$d1" ]; then d1=$dir/engine1; mkdir -p "$d1"; cp "$books"/*.opn "$d1"; [ -z "$tables" ] || ln -s "$tables" "$d1/stb"; fi
    if [ -z "$d2" ]; then d2=$dir/engine2; mkdir -p "$d2"; cp "$books"/*.opn "$d2"; [ -z "$tables" ] || ln -s "$tables" "$d2/stb"; fi
    # The adapter is told which engine it serves by the folder's name, so a
    # UCI engine's shared folder is reached through OUT/NN/engineN.
    if $uci1; then
        [ "$d1" = "$dir/engine1" ] || { ln -s "$d1" "$dir/engine1"; d1=$dir/engine1; }
        uci+=(-firstIsUCI true)
    fi
    if $uci2; then
        [ "$d2" = "$dir/engine2" ] || { ln -s "$d2" "$dir/engine2"; d2=$dir/engine2; }
        uci+=(-secondIsUCI true)
    fi
    echo $($uci1 && echo 1) $($uci2 && echo 2) > "$dir/uci"
    # XBoard names an engine that sends no myname after its program; a link
    # to the guard named like the engine keeps that name. A UCI engine's
    # command goes to XBoard as it is: XBoard builds polyglot's command line
    # from it (-adapterCommand), and the guard sits in front of polyglot.
    for i in 1 2; do
        [ $i = 1 ] && e=$e1 || e=$e2
        if { [ $i = 1 ] && ! $uci1; } || { [ $i = 2 ] && ! $uci2; }; then
            prog=${e%% *}
            mkdir -p "$dir/.guard$i"
            ln -sfn "$here/engine-guard" "$dir/.guard$i/${prog##*/}"
            e="$dir/.guard$i/${prog##*/} -l $dir/guard.log -n engine$i -p $ping $e"
        fi
        [ $i = 1 ] && fcp=$e || scp=$e
    done
    # -displayfd lets the server pick a free display, so instances never race.
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    tpid=
    trap 'kill $tpid $xvfb 2>/dev/null; exit 143' TERM INT
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    disp=$(tr -dc 0-9 < "$dir/display")
    if [ -z "$disp" ]; then
        echo "xboard: Xvfb did not start" > "$dir/xboard.out"
        echo 2 > "$dir/status"
        kill "$xvfb" 2>/dev/null
        return
    fi
    (
        cd "$dir" || exit 2
        exec env DISPLAY=":$disp" HOME="$dir/home" timeout -k 10 "${limit:-$(( n * per_game + 60 ))}" xboard \
            -fcp "$fcp" -fd "$d1" -scp "$scp" -sd "$d2" \
            "${uci[@]}" -adapterCommand "$here/uci-adapter -l $dir/guard.log -p $ping \"%fcp\" \"%fd\"" \
            -variant "$variant" -mg "$n" "${tcargs[@]}" \
            -firstTimeOdds "$odds1" -secondTimeOdds "$odds2" \
            -firstOptions "$opts1" -secondOptions "$opts2" \
            -sgf "$dir/games.pgn" -debug -nameOfDebugFile "$dir/debug.log" \
            -xexit -xpopup -saveSettingsOnExit false -soundProgram "" \
            -autoCallFlag true -testClaims true -checkMates true -materialDraws true \
            -trivialDraws false -xponder -matchPause 1000 -xanimate \
            "${extra_args[@]}"
    ) > "$dir/xboard.out" 2>&1 &
    tpid=$!
    wait "$tpid"
    rc=$?
    echo "$rc" > "$dir/status"
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
}

# Pairs of games go to the instances as evenly as possible, an odd last game
# to the last one, so engine 1 is white in the odd rounds of the merged PGN.
pairs=$(( games / 2 ))
k=$(( jobs_n < (games + 1) / 2 ? jobs_n : (games + 1) / 2 ))
for f in "$out"/[0-9][0-9]; do [ -d "$f" ] && rm -rf "$f"; done
rm -f "$out/games.pgn" "$out/report.txt"
running=()
trap 'for p in "${running[@]}"; do kill "$p" 2>/dev/null; done; wait; exit 130' INT TERM
echo "match: '$e1' vs '$e2', $variant $label, $games games over $k XBoard instances in $out"
start=$(date +%s)
for i in $(seq 1 "$k"); do
    n=$(( 2 * (pairs / k + (i <= pairs % k ? 1 : 0)) ))
    [ "$i" -eq "$k" ] && n=$(( n + games % 2 ))
    run_instance "$out/$(printf %02d "$i")" "$n" &
    running+=($!)
done
wait
echo "match: played in $(( $(date +%s) - start )) s"
python3 "$here/match_report.py" "$out" > "$out/report.txt"
rc=$?
cat "$out/report.txt"
exit $rc
