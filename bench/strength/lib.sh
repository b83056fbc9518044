# Shared by ladder.sh and selfmatch.sh (sourced, not run).
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The headless XBoard match harness, in ../shared beside the repository.
XMATCH=${XMATCH:-$(cd "$HERE/../../../shared/tools/match" 2>/dev/null && pwd)/xmatch.sh}
BOOKS=${BOOKS:-$(cd "$HERE/../../books" 2>/dev/null && pwd)}
PY=/usr/bin/python3
# XBoard options of every run: a modest hash and one core for engines that
# take "memory"/"cores" (polyglot turns them into Hash and Threads), no
# egtpath (Ethereal 12 through polyglot dies on SyzygyPath).
XB_COMMON='-defaultHashSize 64 -defaultCacheSizeEGTB 4 -smpCores 1 -egtFormats ""'

die() { echo "${0##*/}: $*" >&2; exit 2; }

# CMD with a relative program path made absolute from the current folder
# (runs start engines from their own folders).
abs_cmd() {
  local prog=${1%% *} rest=
  [[ $1 == *' '* ]] && rest=" ${1#* }"
  if [[ $prog == */* && $prog != /* ]]; then prog=$PWD/$prog; fi
  echo "$prog$rest"
}

check_tarvo() { # CMD
  local prog=${1%% *}
  [[ $prog == /* ]] || prog=$(PATH=$PATH:/usr/games command -v "$prog") || die "not found: ${1%% *}"
  [ -x "$prog" ] || die "not executable: $prog"
  [ -n "$BOOKS" ] && ls "$BOOKS"/*.opn >/dev/null 2>&1 || die "no books (*.opn) in ${BOOKS:-?}; set BOOKS=DIR"
}

# split_games N CHUNK -> game counts of the runs, each even (N even)
split_games() {
  local n=$1 c=$2
  while [ "$n" -gt 0 ]; do
    if [ "$n" -le "$c" ]; then echo "$n"; n=0; else echo "$c"; n=$((n - c)); fi
  done
}

# run_one LABEL IDX GAMES FIRST_OPENING TARVO1 ENGINE2 TARVO2(0|1) VARIANT TC [INC]
# One xmatch.sh run in OUT/LABEL/run-IDX; engine 1 (and engine 2 when
# TARVO2=1) gets a folder with copies of the books, so learn files stay there.
run_one() {
  local label=$1 idx=$2 games=$3 first=$4 e1=$5 e2=$6 t2=$7 variant=$8 tc=$9 inc=${10:-}
  local dir xargs
  dir=$OUT/$label/run-$(printf %02d "$idx")
  rm -rf "$dir"; mkdir -p "$dir/e1" "$dir/e2"
  echo "$games" > "$dir/planned"
  cp "$BOOKS"/*.opn "$dir/e1/"
  [ "$t2" = 1 ] && cp "$BOOKS"/*.opn "$dir/e2/"
  xargs=$XB_COMMON
  if [ -n "$OPENINGS" ]; then
    "$PY" "$HERE/report.py" openings "$OPENINGS" "$first" $(( (games + 1) / 2 )) "$dir/openings.pgn"
    xargs="$xargs -lgf $dir/openings.pgn -lgi -2"
  fi
  # in the background, so that a TERM from the script reaches xmatch.sh,
  # which then ends its XBoard and X server
  "$XMATCH" -o "$dir" -1 "$dir/e1" -2 "$dir/e2" -x "$xargs" "$e1" "$e2" "$variant" "$games" "$tc" $inc \
    > "$dir/xmatch.log" 2>&1 &
  local xm=$!
  trap 'kill -TERM "$xm" 2>/dev/null; wait "$xm"; exit 143' TERM
  wait "$xm"
  echo "[$(date +%H:%M:%S)] $label run-$(printf %02d "$idx"): $(tail -1 "$dir/xmatch.log" | sed 's/ out=.*//')"
}

stop_runs() {
  trap - INT TERM
  echo "${0##*/}: stopping the runs" >&2
  local p
  for p in $(jobs -rp); do kill -TERM "$p" 2>/dev/null; done
  wait
  exit 130
}
trap stop_runs INT TERM

# Starts run_one "$@" in the background once fewer than JOBS runs are going.
queue() {
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
  run_one "$@" &
}

finish() {
  wait
  echo
  "$PY" "$HERE/report.py" table "$OUT" "${TABLE_HEAD:-opponent}" | tee "$OUT/table.txt"
  echo
  echo "PGNs, logs and summaries: $OUT"
}
