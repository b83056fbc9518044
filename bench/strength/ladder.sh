#!/bin/bash
# ladder.sh - Tarvo against a ladder of Debian engines, normal chess, 40 moves
# in 1 minute (repeating), through XBoard (xmatch.sh), in parallel runs.
#
# usage: ladder.sh [options] 'TARVO CMD'
#   e.g. ladder.sh '/work/strength-build/tarvo --style strong'
#
#   -j N      runs at a time (default 6); each run is one XBoard match
#   -g N      games against every opponent (default: phalanx 40, others 24)
#   -G LIST   games per opponent, e.g. phalanx=40,ethereal=0 (0 leaves one out)
#   -c N      games per run, even (default 4): a match is split into runs
#             of this many games, each alternating colours
#   -t TC     XBoard time control per 40 moves (default 1 = one minute)
#   -O FILE   opening set, a PGN of short openings, each played with both
#             colours (default openings.pgn beside this script; none = from
#             the start position, then engines without a book repeat games)
#   -o DIR    output folder (default strength-ladder-DATE-TIME in $TMPDIR)
#   -l        list the opponents and their command lines, and exit
#
# Opponents: phalanx, gnuchess, glaurung, toga, ethereal (see OPPONENTS).
# The Tarvo program path may be relative; its books come from the repository's
# books/ (BOOKS=DIR to change) and are copied into every run's engine folder.
# Prints one line per finished run and then the table of the whole ladder.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# label|default games|engine command (split at spaces by XBoard, no shell).
# UCI engines go through polyglot: one thread, 64 MB hash (XBoard's memory
# command sets it too), no pondering (XBoard sends easy), no own book.
OPPONENTS=(
  "phalanx|40|phalanx -b- -l- -t 65536"
  "gnuchess|24|polyglot -noini -ec gnuchessu -uci Hash=64 -uci OwnBook=false -uci Ponder=false"
  "glaurung|24|polyglot -noini -ec glaurung -uci Hash=64 -uci Threads=1 -uci OwnBook=false -uci Ponder=false"
  "toga|24|polyglot -noini -ec toga2 -uci Hash=64 -uci OwnBook=false -uci Ponder=false"
  "ethereal|24|polyglot -noini -ec ethereal-chess -uci Hash=64 -uci Threads=1 -uci Ponder=false"
)

usage() { sed -n '2,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2; }
JOBS=6 ALL= LIST= CHUNK=4 TC=1 OPENINGS=$HERE/openings.pgn OUT=
while getopts "j:g:G:c:t:O:o:lh" opt; do
  case $opt in
    j) JOBS=$OPTARG ;; g) ALL=$OPTARG ;; G) LIST=$OPTARG ;; c) CHUNK=$OPTARG ;;
    t) TC=$OPTARG ;; O) OPENINGS=$OPTARG ;; o) OUT=$OPTARG ;;
    l) for o in "${OPPONENTS[@]}"; do IFS='|' read -r l n c <<< "$o"; printf '%-9s %3s  %s\n' "$l" "$n" "$c"; done; exit 0 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || usage
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || die "-j needs a positive number"
[[ $CHUNK =~ ^[1-9][0-9]*$ ]] && [ $((CHUNK % 2)) -eq 0 ] || die "-c needs an even number"
[ -z "$ALL" ] || [[ $ALL =~ ^[0-9]+$ ]] || die "-g needs a number"
[ "$OPENINGS" = none ] && OPENINGS=
[ -z "$OPENINGS" ] || [ -f "$OPENINGS" ] || die "no opening file $OPENINGS"
[ -z "$OPENINGS" ] || OPENINGS=$(cd "$(dirname "$OPENINGS")" && pwd)/$(basename "$OPENINGS")
TARVO=$(abs_cmd "$1")
check_tarvo "$TARVO"
[ -n "$OUT" ] || OUT=${TMPDIR:-/tmp}/strength-ladder-$(date +%Y%m%d-%H%M%S)
mkdir -p "$OUT" && OUT=$(cd "$OUT" && pwd) || die "cannot create $OUT"

games_for() { # LABEL DEFAULT
  local n=$2 kv
  [ -n "$ALL" ] && n=$ALL
  for kv in ${LIST//,/ }; do
    [ "${kv%%=*}" = "$1" ] && n=${kv#*=}
  done
  [[ $n =~ ^[0-9]+$ ]] && [ $((n % 2)) -eq 0 ] || die "games against $1 must be even: $n"
  echo "$n"
}
for kv in ${LIST//,/ }; do
  printf '%s\n' "${OPPONENTS[@]}" | grep -q "^${kv%%=*}|" || die "unknown opponent in -G: ${kv%%=*}"
done

{
  echo "tarvo: $TARVO"
  echo "time control: $TC min / 40 moves; openings: ${OPENINGS:-none}; jobs: $JOBS; games per run: $CHUNK"
} | tee "$OUT/setup.txt"
: > "$OUT/order"
# Plan first (so a bad -G stops before anything runs), then queue the runs
# round-robin over the opponents, so a short ladder shows every one early.
declare -a PLAN=()
for o in "${OPPONENTS[@]}"; do
  IFS='|' read -r label def cmd <<< "$o"
  n=$(games_for "$label" "$def") || exit 2
  [ "$n" -gt 0 ] || continue
  echo "$label" >> "$OUT/order"
  echo "$label: $n games: $cmd" | tee -a "$OUT/setup.txt"
  idx=0 first=0
  for g in $(split_games "$n" "$CHUNK"); do
    idx=$((idx + 1))
    PLAN+=("$idx|$label|$g|$first|$cmd")
    first=$((first + g / 2))
  done
done
for round in $(printf '%s\n' "${PLAN[@]}" | cut -d'|' -f1 | sort -nu); do
  for p in "${PLAN[@]}"; do
    IFS='|' read -r idx label g first cmd <<< "$p"
    [ "$idx" = "$round" ] || continue
    queue "$label" "$idx" "$g" "$first" "$TARVO" "$cmd" 0 normal "$TC"
  done
done
finish
