#!/bin/sh
# Plays one game of each variant between two Tarvo processes under a real
# XBoard in match mode, unattended under Xvfb, and fails when a game does not
# end normally: no final score, a game left unfinished, an illegal move or a
# false claim, a loss on time, an engine that crashed or an error in the
# interface's protocol log, or a game whose first moves did not come from the
# shipped opening books, which both engines find in their folders. Exit
# status 77 (skipped) when XBoard or Xvfb is not installed.
engine="$1"
work="${2:-$(mktemp -d)}"
xboard=$(command -v xboard || ls /usr/games/xboard 2>/dev/null)
if [ -z "$xboard" ] || ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIPPED: XBoard or Xvfb is not installed (packages xboard, xvfb, xauth)"
    exit 77
fi

books="$(cd "$(dirname "$0")/../../books" && pwd)"
rm -rf "$work"
mkdir -p "$work"
for variant in normal crazyhouse suicide giveaway losers; do
    dir="$work/$variant"
    mkdir -p "$dir/home" "$dir/first" "$dir/second"
    cp "$books"/*.opn "$dir/first"
    cp "$books"/*.opn "$dir/second"
    (
        cd "$dir" || exit 1
        HOME="$dir/home" timeout -k 10 400 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
            "$xboard" -fcp "$engine" -fd "$dir/first" -scp "$engine" -sd "$dir/second" \
            -variant "$variant" -mg 1 -tc 0:20 -inc 0.5 \
            -sgf games.pgn -debug -nameOfDebugFile debug.log \
            -xexit -xpopup -saveSettingsOnExit false -soundProgram "" \
            -autoCallFlag true -testClaims true -checkMates true -materialDraws true \
            -trivialDraws false -xponder -matchPause 1000 > xboard.out 2>&1
        echo $? > status
    ) &
done
wait

failed=0
for variant in normal crazyhouse suicide giveaway losers; do
    dir="$work/$variant"
    problem=""
    if [ "$(cat "$dir/status")" != 0 ]; then problem="XBoard ended with status $(cat "$dir/status")"; fi
    if ! grep -q "final score" "$dir/xboard.out"; then problem="$problem; no final score"; fi
    games=$(grep -c '^\[Event ' "$dir/games.pgn" 2>/dev/null)
    if [ "${games:-0}" -ne 1 ]; then problem="$problem; $games games in the PGN"; fi
    # The line before the result tells how the game ended.
    ending=$(grep -E '^\{.*\} (1-0|0-1|1/2-1/2|\*)$|^(1-0|0-1|1/2-1/2|\*)$' "$dir/games.pgn" 2>/dev/null | tail -1)
    case "$ending" in
        *"*") problem="$problem; unfinished game" ;;
        *[Ii]llegal* | *[Ff]alse* | *"on time"* | *[Ff]orfeit* | *[Cc]rash* | *[Tt]erminat* | *[Dd]isconnect*)
            problem="$problem; ended by: $ending" ;;
    esac
    if grep -E '^[0-9]+ <(first|second) *: (Illegal move|Error)' "$dir/debug.log" >/dev/null 2>&1; then
        problem="$problem; protocol error: $(grep -E '^[0-9]+ <(first|second) *: (Illegal move|Error)' "$dir/debug.log" | head -1)"
    fi
    if ! grep -q '^[0-9]* <first *: 0 0 0 0 .* (Book Move)$' "$dir/debug.log" 2>/dev/null; then
        problem="$problem; no book move"
    fi
    echo "$variant: ${ending:-no ending}${problem:+ -- FAILED:$problem}"
    [ -n "$problem" ] && failed=1
done
exit $failed
