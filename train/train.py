#!/usr/bin/python3
"""Trains the strong style's evaluation network from self-play records and
writes it as a quantized network file with its provenance beside it.

usage: /usr/bin/python3 train/train.py [options] DATA.bin [DATA.bin ...]
(see train/README.md, "Training"). The record layout, the input features,
the file format and the integer evaluation here are the ones the engine's
eval/network.* reads and computes; change them together.

Torch is imported only by the training itself, so that check_net.py can use
the records, features and file code here with numpy alone.
"""

import argparse
import datetime
import hashlib
import math
import os
import struct
import subprocess
import sys
import time

import numpy as np

RECORD_SIZE = 80
INPUTS = 928
HIDDEN = 256
BOARD_INPUTS = 768
HAND_DEPTH = 16  # hand counts beyond this add no feature
MAX_ACTIVE = 64  # active features per perspective that the index matrices hold
PAD = INPUTS  # index of the all-zero row that fills the index matrices
QA = 255  # the hidden layer's unit
QB = 64  # the output weights' unit
SCALE = 400  # centipawns per unit of the output
W1_LIMIT = 1.95  # W1 and b1 stay within this: the int16 accumulators rely on it
W2_LIMIT = 15.5
MAGIC = b"TARVONET"
FORMAT_VERSION = 1
VARIANT_CODES = {"normal": 2, "crazyhouse": 0}
VARIANT_NAMES = {code: name for name, code in VARIANT_CODES.items()}
FILE_SIZE = 8 + 4 * 4 + 2 * (INPUTS * HIDDEN + HIDDEN + 2 * HIDDEN) + 4 + 8

# Kind (pawn 0, knight 1, bishop 2, rook 3, queen 4, king 5) of each piece
# code; code 0 is an empty square. Odd codes are white.
KIND_OF_CODE = np.array([-1, 0, 0, 1, 1, 5, 5, 3, 3, 4, 4, 2, 2], dtype=np.int64)
PIECE_LETTERS = ".PpNnKkRrQqBb"


def _board_feature_table():
    """table[P, code, s]: the feature of a piece of that code on square s
    seen from perspective P (0 white, 1 black); PAD for an empty square."""
    table = np.full((2, 13, 64), PAD, dtype=np.int16)
    squares = np.arange(64)
    for code in range(1, 13):
        white_piece = code & 1
        kind = KIND_OF_CODE[code]
        for p in range(2):
            rel = 0 if white_piece == (p == 0) else 1
            sq = squares if p == 0 else squares ^ 56
            table[p, code] = (rel * 6 + kind) * 64 + sq
    return table


BOARD_FEATURES = _board_feature_table()


def _hand_feature_table():
    """table[P, c, k, j]: the feature of the (j+1)-th piece of kind k in
    colour c's hand (c 0 white, 1 black) seen from perspective P."""
    table = np.zeros((2, 2, 5, HAND_DEPTH), dtype=np.int16)
    for p in range(2):
        for c in range(2):
            rel = 0 if c == p else 1
            for k in range(5):
                table[p, c, k] = BOARD_INPUTS + (rel * 5 + k) * HAND_DEPTH + np.arange(HAND_DEPTH)
    return table


HAND_FEATURES = _hand_feature_table()


# ---------------------------------------------------------------- records


def read_records(path):
    """The whole records of a file as a (n, 80) uint8 array (a cut last
    record is dropped), and the SHA-256 of the bytes used."""
    with open(path, "rb") as f:
        data = f.read()
    used = len(data) - len(data) % RECORD_SIZE
    data = data[:used]
    digest = hashlib.sha256(data).hexdigest()
    return np.frombuffer(data, dtype=np.uint8).reshape(-1, RECORD_SIZE), digest


def load_data(paths, variant_code, log=print):
    """Reads the files and keeps the records of the variant. Returns the
    records and, per file, (path, records read, records kept, sha256)."""
    parts, sources = [], []
    for path in paths:
        recs, digest = read_records(path)
        kept = recs[recs[:, 78] == variant_code]
        parts.append(kept)
        sources.append((path, len(recs), len(kept), digest))
        log(f"{path}: {len(recs)} records, {len(kept)} of the variant, sha256 {digest}")
    if not parts:
        return np.zeros((0, RECORD_SIZE), dtype=np.uint8), sources
    return np.concatenate(parts), sources


def white_scores(records):
    """The records' search scores, white's view, as int64."""
    return records[:, 66:68].copy().view("<i2").reshape(-1).astype(np.int64)


def side_to_move_white(records):
    return records[:, 64] == 1


def targets(records, lam):
    """The training target from the side to move's view: lam * sigmoid of
    the search score / 400 plus (1 - lam) * the game result (1, 0.5, 0)."""
    stm_white = side_to_move_white(records)
    score = white_scores(records).astype(np.float64)
    score_stm = np.where(stm_white, score, -score)
    result_white = records[:, 65].astype(np.float64) / 2.0
    result_stm = np.where(stm_white, result_white, 1.0 - result_white)
    expected = 1.0 / (1.0 + np.exp(-score_stm / SCALE))
    return (lam * expected + (1.0 - lam) * result_stm).astype(np.float32)


# ---------------------------------------------------------------- features


def perspective_features(records, chunk=1 << 16):
    """The active features of each record for white's (index 0) and black's
    (index 1) perspective: two (n, K) int16 matrices, padded with PAD, K the
    largest number of active features of a record (at most MAX_ACTIVE)."""
    n = len(records)
    out = [np.full((n, MAX_ACTIVE), PAD, dtype=np.int16) for _ in range(2)]
    width = 0
    squares = np.arange(64)
    with_hands = bool(records[:, 68:78].any()) if n else False
    depth = np.arange(HAND_DEPTH)
    for start in range(0, n, chunk):
        rec = records[start:start + chunk]
        codes = rec[:, :64].astype(np.int64)
        if (codes > 12).any():
            raise ValueError("a record has a piece code above 12")
        if with_hands:
            # held[r, c, k, j]: whether colour c holds more than j pieces of kind k
            counts = rec[:, 68:78].astype(np.int64).reshape(-1, 2, 5)
            held = depth[None, None, None, :] < counts[:, :, :, None]
        for p in range(2):
            feats = BOARD_FEATURES[p][codes, squares[None, :]]
            if with_hands:
                hand = np.where(held, HAND_FEATURES[p][None], PAD).reshape(len(rec), -1)
                feats = np.concatenate([feats, hand.astype(np.int16)], axis=1)
            # move each row's active features to its front, in square order
            mask = feats != PAD
            active = int(mask.sum(axis=1).max(initial=0))
            if active > MAX_ACTIVE:
                raise ValueError(f"a record has {active} active features, more than {MAX_ACTIVE}")
            width = max(width, active)
            rows, _ = np.nonzero(mask)
            slots = np.cumsum(mask, axis=1, dtype=np.int16)[mask] - 1
            out[p][start + rows, slots] = feats[mask]
    width = max(width, 1)
    return out[0][:, :width].copy(), out[1][:, :width].copy()


def stm_features(records):
    """The feature matrices ordered as the network reads them: the side to
    move's perspective ("us") and the other one ("them")."""
    white, black = perspective_features(records)
    stm_white = side_to_move_white(records)[:, None]
    us = np.where(stm_white, white, black)
    them = np.where(stm_white, black, white)
    return us, them


# ---------------------------------------------------------------- network file


def fnv1a64(data):
    h = 14695981039346656037
    for byte in data:
        h ^= byte
        h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def quantize(w1, b1, w2, b2):
    """Float parameters (w1 INPUTS x HIDDEN, b1 HIDDEN, w2 2*HIDDEN, b2) as
    the file's integers."""
    w1q = np.rint(np.asarray(w1, dtype=np.float64) * QA).astype(np.int16)
    b1q = np.rint(np.asarray(b1, dtype=np.float64) * QA).astype(np.int16)
    w2q = np.rint(np.asarray(w2, dtype=np.float64) * QB).astype(np.int16)
    b2q = int(np.rint(float(b2) * QA * QB))
    return w1q, b1q, w2q, b2q


def network_bytes(variant_code, w1q, b1q, w2q, b2q):
    assert w1q.shape == (INPUTS, HIDDEN) and b1q.shape == (HIDDEN,) and w2q.shape == (2 * HIDDEN,)
    body = b"".join([
        MAGIC,
        struct.pack("<4I", FORMAT_VERSION, variant_code, INPUTS, HIDDEN),
        np.ascontiguousarray(w1q, dtype="<i2").tobytes(),
        np.ascontiguousarray(b1q, dtype="<i2").tobytes(),
        np.ascontiguousarray(w2q, dtype="<i2").tobytes(),
        struct.pack("<i", b2q),
    ])
    return body + struct.pack("<Q", fnv1a64(body))


def parse_network(data):
    """The quantized network of a file's bytes: dict with variant, w1q, b1q,
    w2q, b2q. Raises ValueError when the bytes are not a network file."""
    if len(data) != FILE_SIZE:
        raise ValueError(f"size {len(data)}, expected {FILE_SIZE}")
    if data[:8] != MAGIC:
        raise ValueError("not a network file (bad magic)")
    version, variant, inputs, hidden = struct.unpack_from("<4I", data, 8)
    if version != FORMAT_VERSION or inputs != INPUTS or hidden != HIDDEN:
        raise ValueError(f"format {version}, {inputs} inputs, {hidden} hidden: not supported")
    (stored,) = struct.unpack_from("<Q", data, len(data) - 8)
    if fnv1a64(data[:-8]) != stored:
        raise ValueError("checksum mismatch")
    off = 24
    w1q = np.frombuffer(data, dtype="<i2", count=INPUTS * HIDDEN, offset=off).reshape(INPUTS, HIDDEN)
    off += 2 * INPUTS * HIDDEN
    b1q = np.frombuffer(data, dtype="<i2", count=HIDDEN, offset=off)
    off += 2 * HIDDEN
    w2q = np.frombuffer(data, dtype="<i2", count=2 * HIDDEN, offset=off)
    off += 4 * HIDDEN
    (b2q,) = struct.unpack_from("<i", data, off)
    return {"variant": variant, "w1q": w1q, "b1q": b1q, "w2q": w2q, "b2q": b2q}


def integer_evaluation(net, us, them):
    """The engine's side-to-move centipawns for feature matrices us, them
    (rows of indices padded with PAD), from a parsed network, in int64."""
    table = np.concatenate([net["w1q"].astype(np.int64), np.zeros((1, HIDDEN), dtype=np.int64)])
    b1q = net["b1q"].astype(np.int64)
    w2q = net["w2q"].astype(np.int64)
    acc_us = np.clip(b1q + table[us.astype(np.int64)].sum(axis=1), 0, QA)
    acc_them = np.clip(b1q + table[them.astype(np.int64)].sum(axis=1), 0, QA)
    total = acc_us @ w2q[:HIDDEN] + acc_them @ w2q[HIDDEN:] + net["b2q"]
    # integer division truncating toward zero, as C does
    scaled = total * SCALE
    return np.sign(scaled) * (np.abs(scaled) // (QA * QB))


def fen_of(record):
    """A FEN of a record (castling and en passant unknown: "-"), with the
    hand in brackets after the placement for crazyhouse."""
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            code = int(record[rank * 8 + file])
            if code == 0:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += PIECE_LETTERS[code]
        rows.append(row + (str(empty) if empty else ""))
    placement = "/".join(rows)
    if int(record[78]) == VARIANT_CODES["crazyhouse"]:
        hand = ""
        for colour, letters in ((0, "PNBRQ"), (1, "pnbrq")):
            for k in (4, 3, 2, 1, 0):
                hand += letters[k] * int(record[68 + 5 * colour + k])
        placement += f"[{hand}]"
    side = "w" if int(record[64]) == 1 else "b"
    return f"{placement} {side} - - 0 1"


# ---------------------------------------------------------------- training


def build_model():
    import torch
    import torch.nn.functional as F
    from torch import nn

    class Forward(torch.autograd.Function):
        """The whole network in one step with a hand-written backward pass:
        few passes over the (2 * batch, HIDDEN) accumulators, and a feature
        gradient that groups the (row, feature) pairs by feature (a radix
        sort of int16 keys) and sums the accumulator gradients of each group,
        much faster on the CPU than the embedding bag's own backward pass and
        deterministic (each sum runs in one order whatever the threads)."""

        @staticmethod
        def forward(ctx, indices16, w1, b1, w2, b2):
            n = indices16.shape[0] // 2
            acc = F.embedding_bag(indices16.long(), w1, mode="sum")
            acc.add_(b1).clamp_(0.0, 1.0)
            out = torch.mv(acc[:n], w2[:HIDDEN]).add_(torch.mv(acc[n:], w2[HIDDEN:])).add_(b2)
            ctx.save_for_backward(indices16, acc, w2)
            ctx.rows = w1.shape[0]
            return out

        @staticmethod
        def backward(ctx, grad_out):
            indices16, acc, w2 = ctx.saved_tensors
            n = grad_out.shape[0]
            g = grad_out.contiguous()
            grad_w2 = torch.cat([torch.mv(acc[:n].t(), g), torch.mv(acc[n:].t(), g)])
            grad_b2 = g.sum().reshape(1)
            grad_acc = torch.empty_like(acc)
            torch.outer(g, w2[:HIDDEN], out=grad_acc[:n])
            torch.outer(g, w2[HIDDEN:], out=grad_acc[n:])
            # the clipped relu passes gradient only strictly inside (0, 1)
            grad_acc.masked_fill_((acc <= 0.0) | (acc >= 1.0), 0.0)
            grad_b1 = grad_acc.sum(0)
            flat = indices16.numpy().reshape(-1)
            order = np.argsort(flat, kind="stable")
            counts = np.bincount(flat, minlength=ctx.rows)
            # PAD is the last row: its pairs sort last and are left out
            used = len(flat) - counts[PAD]
            rows_of = torch.from_numpy(order[:used] // indices16.shape[1])
            offsets = torch.from_numpy(np.concatenate([[0], np.cumsum(counts[:PAD])[:-1]]))
            grad_w1 = F.embedding_bag(rows_of, grad_acc, offsets, mode="sum")
            grad_w1 = torch.cat([grad_w1, torch.zeros(1, HIDDEN)])
            return None, grad_w1, grad_b1, grad_w2, grad_b2

    class Net(nn.Module):
        def __init__(self):
            super().__init__()
            # row PAD stays zero: it fills the index rows of records with
            # fewer active features
            self.w1 = nn.Parameter(torch.empty(INPUTS + 1, HIDDEN))
            self.b1 = nn.Parameter(torch.full((HIDDEN,), 0.1))
            self.w2 = nn.Parameter(torch.empty(2 * HIDDEN))
            self.b2 = nn.Parameter(torch.zeros(1))
            with torch.no_grad():
                self.w1.uniform_(-0.1, 0.1)
                self.w1[PAD].zero_()
                self.w2.uniform_(-0.05, 0.05)

        def forward(self, us, them):
            """us, them: int16 index matrices of the same shape; the output
            in units of 400 cp, side to move's view."""
            return Forward.apply(torch.cat([us, them]), self.w1, self.b1, self.w2, self.b2)

        def clamp_weights(self):
            with torch.no_grad():
                self.w1.clamp_(-W1_LIMIT, W1_LIMIT)
                self.b1.clamp_(-W1_LIMIT, W1_LIMIT)
                self.w2.clamp_(-W2_LIMIT, W2_LIMIT)

        def float_parameters(self):
            return (self.w1.detach()[:INPUTS].numpy().copy(), self.b1.detach().numpy().copy(),
                    self.w2.detach().numpy().copy(), float(self.b2.detach()[0]))

    return Net()


def git_commit(repo):
    try:
        head = subprocess.run(["git", "-C", repo, "rev-parse", "HEAD"], capture_output=True, text=True,
                              check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"
    status = subprocess.run(["git", "-C", repo, "status", "--porcelain", "--", "train"], capture_output=True,
                            text=True).stdout.strip()
    return head + (" (train/ has uncommitted changes)" if status else "")


def parse_args(argv):
    ap = argparse.ArgumentParser(description="Trains the strong style's evaluation network.")
    ap.add_argument("data", nargs="+", help="record files (80 bytes a record)")
    ap.add_argument("--epochs", type=int, default=10)
    ap.add_argument("--batch", type=int, default=16384)
    ap.add_argument("--lr", type=float, default=1e-3, help="initial learning rate (cosine decay to --final-lr)")
    ap.add_argument("--final-lr", type=float, default=1e-5)
    ap.add_argument("--lambda", dest="lam", type=float, default=0.75,
                    help="weight of the search score in the target (the rest is the game result)")
    ap.add_argument("--threads", type=int, default=0, help="torch threads (0: all cores)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-positions", type=int, default=0, help="use at most this many positions (0: all)")
    ap.add_argument("--validation", type=float, default=0.01, help="fraction held out for validation")
    ap.add_argument("--out-dir", default="nets")
    ap.add_argument("--variant", choices=sorted(VARIANT_CODES), default="normal")
    ap.add_argument("--generator-note", default="", help="text for the provenance's Generator line")
    args = ap.parse_args(argv)
    if args.epochs < 1 or args.batch < 1 or not 0.0 <= args.validation < 1.0 or not 0.0 <= args.lam <= 1.0:
        ap.error("--epochs and --batch must be positive, --validation in [0, 1), --lambda in [0, 1]")
    return args


def main(argv=None, log=print):
    """Trains and writes the network; returns the path of the file."""
    return train_and_write(parse_args(argv), log)[0]


def train_and_write(args, log=print):
    """Trains as args say and writes the network file and its provenance;
    returns the file's path and the trained float model."""
    import torch

    started = time.time()
    threads = args.threads or os.cpu_count() or 1
    torch.set_num_threads(threads)
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed)
    variant_code = VARIANT_CODES[args.variant]

    records, sources = load_data(args.data, variant_code, log)
    order = rng.permutation(len(records))
    if args.max_positions:
        order = order[:args.max_positions]
    records = records[order]
    n = len(records)
    n_val = int(round(n * args.validation))
    if n - n_val < 1:
        raise SystemExit("no training positions")
    us_np, them_np = stm_features(records)
    target_np = targets(records, args.lam)
    del records
    us_all = torch.from_numpy(us_np)
    them_all = torch.from_numpy(them_np)
    target_all = torch.from_numpy(target_np)
    del us_np, them_np, target_np
    n_train = n - n_val
    train_idx = torch.arange(n_train)
    log(f"{n} positions: {n_train} for training, {n_val} for validation; {us_all.shape[1]} feature slots; "
        f"{threads} threads; prepared in {time.time() - started:.1f} s")

    model = build_model()
    optimizer = torch.optim.Adam(model.parameters(), lr=args.lr)
    steps_per_epoch = (n_train + args.batch - 1) // args.batch
    total_steps = steps_per_epoch * args.epochs

    def lr_at(step):
        # cosine from lr down to final_lr over the whole run
        return args.final_lr + 0.5 * (args.lr - args.final_lr) * (1 + math.cos(math.pi * step / total_steps))

    def loss_on(start, stop):
        total = 0.0
        with torch.no_grad():
            for b in range(start, stop, 65536):
                e = min(stop, b + 65536)
                out = model(us_all[b:e], them_all[b:e])
                total += float(((torch.sigmoid(out) - target_all[b:e]) ** 2).sum())
        return total / max(1, stop - start)

    gen = torch.Generator()
    gen.manual_seed(args.seed)
    epochs = []
    step = 0
    for epoch in range(1, args.epochs + 1):
        t0 = time.time()
        perm = train_idx[torch.randperm(n_train, generator=gen)]
        total = 0.0
        for b in range(0, n_train, args.batch):
            idx = perm[b:b + args.batch]
            for group in optimizer.param_groups:
                group["lr"] = lr_at(step)
            out = model(us_all[idx], them_all[idx])
            loss = torch.mean((torch.sigmoid(out) - target_all[idx]) ** 2)
            optimizer.zero_grad(set_to_none=True)
            loss.backward()
            optimizer.step()
            model.clamp_weights()
            total += float(loss) * len(idx)
            step += 1
        train_loss = total / n_train
        val_loss = loss_on(n_train, n) if n_val else float("nan")
        seconds = time.time() - t0
        epochs.append((epoch, train_loss, val_loss, seconds))
        log(f"epoch {epoch:3d}  train {train_loss:.6f}  validation {val_loss:.6f}  "
            f"{seconds:.1f} s  (elapsed {time.time() - started:.1f} s)")

    w1, b1, w2, b2 = model.float_parameters()
    data = network_bytes(variant_code, *quantize(w1, b1, w2, b2))
    name = f"{args.variant}-{hashlib.sha256(data).hexdigest()[:12]}.nnue"
    os.makedirs(args.out_dir, exist_ok=True)
    path = os.path.join(args.out_dir, name)
    with open(path, "wb") as f:
        f.write(data)

    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    lines = [
        f"Network: {name}",
        f"Date: {datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M:%S UTC')}",
        f"Generator: {args.generator_note}",
        f"Repository commit: {git_commit(repo)}",
        f"Torch: {torch.__version__}, numpy {np.__version__}, python {sys.version.split()[0]}",
        f"Variant: {args.variant} (code {variant_code})",
        "Data files (records read, records of the variant, sha256 of the whole records read):",
    ]
    lines += [f"  {p}  {read} {kept}  {digest}" for p, read, kept, digest in sources]
    lines += [
        f"Positions used: {n} ({n_train} training, {n_val} validation)",
        f"Settings: epochs {args.epochs}, batch {args.batch}, lr {args.lr} cosine to {args.final_lr}, "
        f"lambda {args.lam}, seed {args.seed}, max-positions {args.max_positions or 'all'}, "
        f"validation {args.validation}, threads {threads}, Adam, "
        f"W1/b1 clamped to +-{W1_LIMIT}, W2 to +-{W2_LIMIT}",
        "Epochs (train loss, validation loss, seconds):",
    ]
    lines += [f"  {e:3d}  {tl:.6f}  {vl:.6f}  {s:.1f}" for e, tl, vl, s in epochs]
    note = path[:-len(".nnue")] + ".txt"
    with open(note, "w") as f:
        f.write("\n".join(lines) + "\n")
    log(f"wrote {path} and {note} in {time.time() - started:.1f} s")
    return path, model


if __name__ == "__main__":
    main()
