#!/bin/bash
# selfmatch.sh - Tarvo command A against Tarvo command B through XBoard
# (xmatch.sh), N games split into parallel runs.
#
# usage: selfmatch.sh [options] 'TARVO CMD A' 'TARVO CMD B'
#   e.g. selfmatch.sh -n 200 'build/tarvo --style strong' \
#                            'build/tarvo --style strong --network none'
#
#   -n N      games, even (default 40); A is white in odd games of each run
#   -v VAR    variant (default normal)
#   -t TC     XBoard base time, minutes[:seconds] (default 0:10)
#   -i INC    increment in seconds (default 0.1); -i none = classical,
#             TC per 40 moves
#   -j N      runs at a time (default 6)
#   -c N      games per run, even (default: N spread over the -j slots, at
#             most 20)
#   -O FILE   opening set (PGN), each opening played with both colours; the
#             default is openings.pgn beside this script in normal chess and
#             none in the other variants (then the books give the variety)
#   -o DIR    output folder (default strength-self-DATE-TIME in $TMPDIR)
#
# The table shows A's result and Elo difference against B. Both engines get
# their own folder with copies of the books (BOOKS=DIR, default the
# repository's books/).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

usage() { sed -n '2,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2; }
JOBS=6 GAMES=40 VARIANT=normal TC=0:10 INC=0.1 CHUNK= OPENINGS=default OUT=
while getopts "n:v:t:i:j:c:O:o:h" opt; do
  case $opt in
    n) GAMES=$OPTARG ;; v) VARIANT=$OPTARG ;; t) TC=$OPTARG ;; i) INC=$OPTARG ;;
    j) JOBS=$OPTARG ;; c) CHUNK=$OPTARG ;; O) OPENINGS=$OPTARG ;; o) OUT=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || die "-j needs a positive number"
[[ $GAMES =~ ^[1-9][0-9]*$ ]] && [ $((GAMES % 2)) -eq 0 ] || die "-n needs an even number"
[ "$INC" = none ] && INC=
if [ -z "$CHUNK" ]; then
  CHUNK=$(( (GAMES + JOBS - 1) / JOBS ))
  CHUNK=$(( CHUNK + CHUNK % 2 ))
  [ "$CHUNK" -le 20 ] || CHUNK=20
fi
[[ $CHUNK =~ ^[1-9][0-9]*$ ]] && [ $((CHUNK % 2)) -eq 0 ] || die "-c needs an even number"
if [ "$OPENINGS" = default ]; then
  [ "$VARIANT" = normal ] && OPENINGS=$HERE/openings.pgn || OPENINGS=
fi
[ "$OPENINGS" = none ] && OPENINGS=
[ -z "$OPENINGS" ] || [ -f "$OPENINGS" ] || die "no opening file $OPENINGS"
[ -z "$OPENINGS" ] || OPENINGS=$(cd "$(dirname "$OPENINGS")" && pwd)/$(basename "$OPENINGS")
A=$(abs_cmd "$1") B=$(abs_cmd "$2")
check_tarvo "$A"
check_tarvo "$B"
[ -n "$OUT" ] || OUT=${TMPDIR:-/tmp}/strength-self-$(date +%Y%m%d-%H%M%S)
mkdir -p "$OUT" && OUT=$(cd "$OUT" && pwd) || die "cannot create $OUT"

LABEL="A-vs-B" TABLE_HEAD=pairing
{
  echo "A: $A"
  echo "B: $B"
  echo "$VARIANT $TC$([ -n "$INC" ] && echo "+$INC" || echo " per 40 moves"); $GAMES games; openings: ${OPENINGS:-none}; jobs: $JOBS; games per run: $CHUNK"
} | tee "$OUT/setup.txt"
echo "$LABEL" > "$OUT/order"
idx=0 first=0
for g in $(split_games "$GAMES" "$CHUNK"); do
  idx=$((idx + 1))
  queue "$LABEL" "$idx" "$g" "$first" "$A" "$B" 1 "$VARIANT" "$TC" $INC
  first=$((first + g / 2))
done
finish
