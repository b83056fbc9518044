#!/bin/sh
# The engine's command line and data folders, run as a user runs it:
# --help and --version print and exit 0; an argument it does not know (or a
# bad value) is one line on standard error and status 2, with nothing on
# standard output; the book (and the suicide tables and tarvo.rc) are read
# from --datadir or TARVO_DATA when the working folder has none, and the
# learn files then go to the user's data
# folder; beside a book of the working folder they stay there; a user's
# folder that cannot be made is said once and the engine plays on.
#
# Usage: command_line_test.sh TARVO_BINARY
set -u
unset TARVO_DATA
tarvo=${1:?usage: command_line_test.sh TARVO_BINARY}
tarvo=$(cd "$(dirname "$tarvo")" && pwd)/$(basename "$tarvo")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-command-line-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect STATUS STDOUT_PATTERN STDERR_PATTERN ARGS...: patterns are grep -E
# on the whole stream ("" for an empty stream).
expect() {
    status=$1 out_pattern=$2 err_pattern=$3
    shift 3
    (cd "$tmp" && "$tarvo" "$@" </dev/null >"$tmp/out" 2>"$tmp/err")
    got=$?
    [ "$got" = "$status" ] || fail "tarvo $*: status $got, expected $status"
    for stream in out err; do
        if [ $stream = out ]; then pattern=$out_pattern; else pattern=$err_pattern; fi
        if [ -z "$pattern" ]; then
            [ -s "$tmp/$stream" ] && fail "tarvo $*: std$stream not empty: $(head -c 200 "$tmp/$stream")"
        else
            grep -Eq "$pattern" "$tmp/$stream" || fail "tarvo $*: std$stream lacks /$pattern/: $(head -c 200 "$tmp/$stream")"
        fi
    done
}

expect 0 '^Usage: tarvo \[--style classic\|strong\] \[--network FILE\|none\] \[--datadir DIR\]' '' --help
expect 0 '^Tarvo 4\.3TK ZV$' '' --version
expect 0 '^Usage: tarvo' '' --style strong --help
expect 2 '' '^tarvo: unknown argument --bogus \(see tarvo --help\)$' --bogus
expect 2 '' '^tarvo: unknown argument -h ' -h --help
expect 2 '' '^tarvo: --style takes classic or strong' --style fast
expect 2 '' '^tarvo: --datadir takes a folder' --datadir
expect 2 '' '^tarvo: --network takes a network file or none' --network
# A network file that cannot be used is said, and the engine starts with
# the hand-written evaluation.
expect 0 '^Tarvo 4\.3TK ZV$' '^tarvo: network /no/such/net\.nnue cannot be used: the file cannot be read; the hand-written evaluation scores$' --network /no/such/net.nnue --version
expect 0 '^Tarvo 4\.3TK ZV$' '' --network none --version
expect 2 '' '^tarvo: --datadir /no/such/folder: no such folder$' --datadir /no/such/folder

# play DIR MOVE [ARGS...]: an xboard game in the working folder DIR, with
# the user's data folder $tmp/xdg, whose first move must be the book move
# MOVE; the output goes to $tmp/play.
play() {
    dir=$1 move=$2
    shift 2
    printf 'xboard\nnew\ngo\n' | (cd "$dir" && XDG_DATA_HOME="$tmp/xdg" "$tarvo" "$@" >"$tmp/play" 2>&1)
    [ $? = 0 ] || fail "play in $dir $*: status not 0: $(tail -n 3 "$tmp/play")"
    grep -q "^0 0 0 0 $move (Book Move)\$" "$tmp/play" ||
        fail "play in $dir $*: no book move $move: $(grep -m 3 'Book\|^move' "$tmp/play")"
}
learn_files_in() {
    for f in standard.lrn bug.lrn suicide.lrn losers.lrn; do [ -f "$1/$f" ] || return 1; done
}

mkdir -p "$tmp/data" "$tmp/work" "$tmp/books"
printf 'd2d4 d7d5\n' >"$tmp/data/normal.opn"
printf 'e2e4 c7c5\n' >"$tmp/books/normal.opn"

# The data folder also gives the suicide tables and the configuration file.
mkdir -p "$tmp/data/stb"
head -c 86016 /dev/zero >"$tmp/data/stb/2pieces.bin"
: >"$tmp/data/tarvo.rc"
play "$tmp/work" d4 --datadir "$tmp/data"
learn_files_in "$tmp/xdg/tarvo" || fail "--datadir: learn files not in the user's folder"
grep -Eq '^(# )?Two-piece suicide endgame tables preloaded' "$tmp/play" || fail "--datadir: no suicide tables"
grep -Eq '^(# )?No configuration file!$' "$tmp/play" && fail "--datadir: no configuration file read"
rm -r "$tmp/data/stb" "$tmp/data/tarvo.rc"
ls "$tmp/work" | grep -q . && fail "--datadir: the working folder got files: $(ls "$tmp/work")"
rm -rf "$tmp/xdg"

TARVO_DATA="$tmp/data" play "$tmp/work" d4
unset TARVO_DATA
learn_files_in "$tmp/xdg/tarvo" || fail "TARVO_DATA: learn files not in the user's folder"
rm -rf "$tmp/xdg"

# The book of the working folder comes first: the learn files stay with it.
play "$tmp/books" e4 --datadir "$tmp/data"
learn_files_in "$tmp/books" || fail "books in the working folder: learn files not beside them"
[ -e "$tmp/xdg" ] && fail "books in the working folder: the user's folder was made"

# XDG_DATA_HOME under a regular file: one line, no learn file, the game goes on.
: >"$tmp/xdg"
play "$tmp/work" d4 --datadir "$tmp/data"
[ "$(grep -c 'for the learn files could not be made (Not a directory); nothing is learnt\.$' "$tmp/play")" = 1 ] ||
    fail "unusable user's folder: not said once: $(head -n 12 "$tmp/play")"
grep -q 'learn file\.$' "$tmp/play" && fail "unusable user's folder: learn files still opened"

[ $failures = 0 ] && echo "all command-line cases pass"
exit $((failures > 0))
