#!/bin/sh
# Plays two games of each variant between two Tarvo processes under real
# XBoard instances in match mode (self_play.sh at 10 s plus 0.1 s a move,
# five instances at a time), unattended under Xvfb, and fails on any engine
# fault its report counts: a false claim, a loss on time, an illegal move, a
# crash or hang, an unfinished or missing game, an Error answer, or a game
# whose first move did not come from the shipped opening books, which both
# engines find in their folders. The two known interface disagreements
# (XBoard's scoring of losers checkmates and of suicide stalemates with equal
# piece counts) are reported without failing the test. First checks, on
# small debug logs, that the report tells all these endings apart. Exit
# status 77 (skipped) when XBoard, Xvfb or python3 is not installed.
engine="$1"
work="${2:-$(mktemp -d)}"
here="$(dirname "$0")"
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIPPED: python3, which reads the games, is not installed"
    exit 77
fi
python3 "$here/self_play_report_test.py" || exit 1
exec bash "$here/self_play.sh" "$engine" "$work" \
    "normal crazyhouse suicide giveaway losers" 2 0:10 0.1 5
