#!/bin/sh
# Plays two short games (5 s plus 0.05 s a move, one with each colour, about
# 30 s in all) between Tarvo speaking UCI, which XBoard runs through
# polyglot, and Tarvo speaking the xboard protocol, under a real XBoard in
# match mode, unattended under Xvfb (match.sh), and fails on any abnormal
# ending its report counts: an illegal move, a false claim, a loss on time, a
# crash or hang, an unfinished or missing game, an XBoard complaint.
# polyglot passes on no increment under a second, so the UCI side plays its
# 5 s as sudden death while XBoard adds the 0.05 s. Exit status 77 (skipped)
# when XBoard, Xvfb, polyglot or python3 is not installed.
engine="$1"
work="${2:-$(mktemp -d)}"
here="$(dirname "$0")"
PATH=$PATH:/usr/games
export PATH
for tool in xboard Xvfb polyglot python3; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed (packages xboard, xvfb, xauth, polyglot, python3)"
        exit 77
    fi
done
exec bash "$here/match.sh" -o "$work" --timeout 100 --uci1 "$engine" "$engine" normal 2 0:05 0.05
