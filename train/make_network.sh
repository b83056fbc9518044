#!/bin/sh
# Makes the strong style's normal-chess network from scratch: builds the
# self-play generator, plays WORKERS x GAMES games of the strong style against
# itself at NODES nodes a move, trains a network on their positions and
# writes it into nets/ with its provenance beside it.
#
# usage: train/make_network.sh [DATA_DIR]     (from the repository's root)
#   WORKERS (14)  generator processes, one per core
#   GAMES (4000)  games per process (seeds SEED0+1 .. SEED0+WORKERS)
#   NODES (8000)  node budget per move
#   SEED0 (0)     seeds of the generators start above it; a later network
#                 trained on the games of the last uses another SEED0
#   NET (none)    the network the generators play with: "none" for the
#                 hand-written evaluation, or a network file
#   EPOCHS (16), THREADS (WORKERS)  for the trainer
# With the defaults on a 15-core machine the games take about an hour and
# the training well under another.
set -eu
DATA=${1:-data}
WORKERS=${WORKERS:-14}
GAMES=${GAMES:-4000}
NODES=${NODES:-8000}
SEED0=${SEED0:-0}
NET=${NET:-none}
EPOCHS=${EPOCHS:-16}
THREADS=${THREADS:-$WORKERS}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$WORKERS" --target tarvo_selfplay
mkdir -p "$DATA"
GENERATOR="tarvo_selfplay $(git rev-parse --short HEAD) --games $GAMES --nodes $NODES --net $NET, seeds $((SEED0 + 1))..$((SEED0 + WORKERS))"
echo "$GENERATOR"
i=1
while [ "$i" -le "$WORKERS" ]; do
    seed=$((SEED0 + i))
    rm -f "$DATA/normal_$seed.bin"
    build/tarvo_selfplay "$DATA/normal_$seed.bin" --games "$GAMES" --nodes "$NODES" --seed "$seed" --net "$NET" \
        2> "$DATA/normal_$seed.log" &
    i=$((i + 1))
done
wait
cat "$DATA"/normal_*.log

rm -rf "$DATA/net"
/usr/bin/python3 train/train.py --variant normal --epochs "$EPOCHS" --threads "$THREADS" --out-dir "$DATA/net" \
    --generator-note "$GENERATOR" "$DATA"/normal_*.bin
# The build takes in the one normal-*.nnue of nets/: the new one replaces
# the old, which the repository's history keeps.
rm -f nets/normal-*.nnue nets/normal-*.txt
mkdir -p nets
cp "$DATA"/net/normal-*.nnue "$DATA"/net/normal-*.txt nets/
ls nets
