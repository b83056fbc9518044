"""Tests of the network trainer and the checker: records and targets, the
input features of both perspectives, the network file, the engine's integer
evaluation, and a short training run whose float model and integer file
must agree. Run from the repository root:
    /usr/bin/python3 -m unittest train/test_train.py
"""

import hashlib
import importlib.util
import os
import struct
import sys
import tempfile
import unittest

import numpy as np

_spec = importlib.util.spec_from_file_location("tarvo_check_net",
                                               os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_net.py"))
check_net = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_net)
train = check_net.train

NORMAL, CRAZYHOUSE = 2, 0


def record(pieces, white_to_move=True, result=1, score=0, hands=(0,) * 10, variant=NORMAL):
    """An 80-byte record; pieces maps square (a1 = 0) to piece code."""
    r = bytearray(80)
    for sq, code in pieces.items():
        r[sq] = code
    r[64] = 1 if white_to_move else 0
    r[65] = result
    r[66:68] = struct.pack("<h", score)
    r[68:78] = bytes(hands)
    r[78] = variant
    return bytes(r)


def as_array(*records):
    return np.frombuffer(b"".join(records), dtype=np.uint8).reshape(-1, 80)


def active(row):
    return sorted(int(f) for f in row if f != train.PAD)


# Crazyhouse, black to move: white bishop a8, black king h8, black pawn d7,
# white king e1; white holds 18 pawns (more than the 16 that count) and 2
# knights, black a queen.
CHESS_HAND = record({56: 11, 63: 6, 51: 2, 4: 5}, white_to_move=False, hands=(18, 2, 0, 0, 0, 0, 0, 0, 0, 1),
                    variant=CRAZYHOUSE)
# Normal chess, white to move: the two kings on e1 and e8.
TWO_KINGS = record({4: 5, 60: 6})

# The features worked out by hand: (rel * 6 + kind) * 64 + square, the
# square mirrored for black; hands 768 + (rel * 5 + kind) * 16 + (j - 1).
WHITE_VIEW = sorted([184, 767, 435, 324] + list(range(768, 784)) + [784, 785, 912])
BLACK_VIEW = sorted([512, 327, 11, 764] + list(range(848, 864)) + [864, 865, 832])


def synthetic_records(n, seed):
    """Random legal-looking positions (two kings, up to 14 other pieces, no
    pawns on the edge ranks) scored by material, with results that follow
    the score."""
    rng = np.random.default_rng(seed)
    values = {1: 100, 3: 300, 11: 320, 7: 500, 9: 900}
    out = []
    for _ in range(n):
        squares = rng.permutation(64)
        pieces = {int(squares[0]): 5, int(squares[1]): 6}
        material = 0
        for sq in squares[2:2 + rng.integers(0, 15)]:
            code = int(rng.choice([1, 3, 11, 7, 9])) + int(rng.integers(0, 2))
            if code <= 2 and not 8 <= sq < 56:
                continue
            pieces[int(sq)] = code
            material += values[code - 1 + (code & 1)] * (1 if code & 1 else -1)
        score = int(np.clip(material + rng.normal(0, 50), -3000, 3000))
        result = 2 if score > 150 else 0 if score < -150 else 1
        out.append(record(pieces, white_to_move=bool(rng.integers(0, 2)), result=result, score=score))
    return b"".join(out)


class RecordsAndTargets(unittest.TestCase):
    def test_cut_tail_is_dropped_and_variants_are_kept_apart(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "r.bin")
            with open(path, "wb") as f:
                f.write(TWO_KINGS + CHESS_HAND + TWO_KINGS + CHESS_HAND[:30])
            normal, sources = train.load_data([path], NORMAL, log=lambda *a: None)
            house, _ = train.load_data([path], CRAZYHOUSE, log=lambda *a: None)
            self.assertEqual(len(normal), 2)
            self.assertEqual(len(house), 1)
            self.assertEqual(bytes(house[0]), CHESS_HAND)
            self.assertEqual(sources[0][1:3], (3, 2))
            self.assertEqual(sources[0][3], hashlib.sha256(TWO_KINGS + CHESS_HAND + TWO_KINGS).hexdigest())

    def test_target_is_from_the_side_to_move(self):
        def sig(x):
            return 1 / (1 + np.exp(-x))

        cases = [  # white to move, result, white-view score, target with lambda 0.75
            (True, 2, 0, 0.75 * 0.5 + 0.25 * 1.0),
            (False, 2, 400, 0.75 * sig(-1.0)),
            (False, 1, -800, 0.75 * sig(2.0) + 0.25 * 0.5),
            (True, 0, -32000, 0.75 * sig(-80.0)),
            (False, 0, 0, 0.75 * 0.5 + 0.25 * 1.0),
        ]
        recs = as_array(*[record({4: 5, 60: 6}, w, r, s) for w, r, s, _ in cases])
        np.testing.assert_allclose(train.targets(recs, 0.75), [c[3] for c in cases], rtol=1e-6)
        np.testing.assert_allclose(train.targets(recs, 1.0)[1], sig(-1.0), rtol=1e-6)


class Features(unittest.TestCase):
    def test_both_perspectives_with_mirror_and_hands(self):
        white, black = train.perspective_features(as_array(CHESS_HAND, TWO_KINGS))
        self.assertEqual(active(white[0]), WHITE_VIEW)
        self.assertEqual(active(black[0]), BLACK_VIEW)
        self.assertEqual(active(white[1]), [324, 764])
        self.assertEqual(active(black[1]), [324, 764])
        self.assertEqual(white.shape[1], len(WHITE_VIEW))

    def test_side_to_move_comes_first(self):
        us, them = train.stm_features(as_array(CHESS_HAND, record({4: 5, 60: 6, 12: 1}, white_to_move=True)))
        self.assertEqual(active(us[0]), BLACK_VIEW)
        self.assertEqual(active(them[0]), WHITE_VIEW)
        # a white pawn on e2: own pawn for white, the other side's pawn on e7 for black
        self.assertIn(12, active(us[1]))
        self.assertIn((6 + 0) * 64 + 52, active(them[1]))

    def test_fen(self):
        self.assertEqual(train.fen_of(as_array(CHESS_HAND)[0]),
                         "B6k/3p4/8/8/8/8/8/4K3[NN" + "P" * 18 + "q] b - - 0 1")
        self.assertEqual(train.fen_of(as_array(TWO_KINGS)[0]), "4k3/8/8/8/8/8/8/4K3 w - - 0 1")
        empty_hand = record({4: 5, 60: 6}, variant=CRAZYHOUSE)
        self.assertEqual(train.fen_of(as_array(empty_hand)[0]), "4k3/8/8/8/8/8/8/4K3[] w - - 0 1")


class NetworkFile(unittest.TestCase):
    def test_fnv1a_vectors(self):
        self.assertEqual(train.fnv1a64(b""), 0xCBF29CE484222325)
        self.assertEqual(train.fnv1a64(b"a"), 0xAF63DC4C8601EC8C)
        self.assertEqual(train.fnv1a64(b"foobar"), 0x85944171F73967E8)

    def test_layout_and_checksum(self):
        w1q = np.zeros((train.INPUTS, train.HIDDEN), dtype=np.int16)
        w1q[927, 255], w1q[0, 1] = -497, 3
        b1q = np.arange(train.HIDDEN, dtype=np.int16)
        w2q = -np.arange(2 * train.HIDDEN, dtype=np.int16)
        data = train.network_bytes(CRAZYHOUSE, w1q, b1q, w2q, -123456)
        self.assertEqual(len(data), 8 + 16 + 2 * (928 * 256 + 256 + 512) + 4 + 8)
        self.assertEqual(data[:8], b"TARVONET")
        self.assertEqual(struct.unpack_from("<4I", data, 8), (1, CRAZYHOUSE, 928, 256))
        self.assertEqual(struct.unpack_from("<h", data, 24 + 2 * 1), (3,))  # feature 0, neuron 1
        self.assertEqual(struct.unpack_from("<h", data, 24 + 2 * (928 * 256 - 1)), (-497,))
        self.assertEqual(struct.unpack_from("<h", data, 24 + 2 * 928 * 256 + 2 * 7), (7,))
        self.assertEqual(struct.unpack_from("<i", data, len(data) - 12), (-123456,))
        self.assertEqual(struct.unpack_from("<Q", data, len(data) - 8)[0], train.fnv1a64(data[:-8]))
        net = train.parse_network(data)
        self.assertEqual(net["b2q"], -123456)
        np.testing.assert_array_equal(net["w2q"], w2q)
        for broken in (data[:100] + bytes([data[100] ^ 1]) + data[101:], data[:-1], b"TARVONEX" + data[8:]):
            with self.assertRaises(ValueError):
                train.parse_network(broken)

    def test_integer_evaluation_clips_and_truncates_toward_zero(self):
        w1q = np.zeros((train.INPUTS, train.HIDDEN), dtype=np.int16)
        w1q[324, 0] = 300  # white king e1 from white's view, or black king e8 from black's
        w1q[764, 1] = -5
        w1q[764, 2] = 200
        b1q = np.zeros(train.HIDDEN, dtype=np.int16)
        b1q[2] = 100
        w2q = np.zeros(2 * train.HIDDEN, dtype=np.int16)
        w2q[0], w2q[1], w2q[2], w2q[256] = 64, 1000, 1, -32
        us, them = train.stm_features(as_array(TWO_KINGS))
        # both sides see neuron 0 at 300 -> 255, 1 at -5 -> 0 and 2 at 300 -> 255:
        # (255 * 64 + 0 * 1000 + 255 * 1 - 255 * 32 + b2q) * 400 / (255 * 64)
        for b2q, cp in [(-100, 203), (0, 206), (-20000, -283), (-24735, -400)]:
            net = train.parse_network(train.network_bytes(NORMAL, w1q, b1q, w2q, b2q))
            self.assertEqual(int(train.integer_evaluation(net, us, them)[0]), cp, b2q)
        # a white pawn on e2 feeds neuron 3, weighted only in the side to move's half
        w1q[12, 3], w2q[3] = 100, 64
        net = train.parse_network(train.network_bytes(NORMAL, w1q, b1q, w2q, 0))
        pawn = {4: 5, 60: 6, 12: 1}
        us, them = train.stm_features(as_array(record(pawn, white_to_move=True), record(pawn, white_to_move=False)))
        self.assertEqual(train.integer_evaluation(net, us, them).tolist(), [363, 206])


class Gradients(unittest.TestCase):
    def test_hand_written_backward_matches_autograd(self):
        import torch
        import torch.nn.functional as F

        torch.manual_seed(0)
        model = train.build_model()
        with torch.no_grad():
            model.w1.mul_(4)  # so that many accumulators fall outside 0..1
            model.w2.mul_(20)
        # rows of different lengths (padding), a repeated feature, the last feature
        us = torch.randint(0, train.INPUTS, (64, 24)).short()
        them = torch.randint(0, train.INPUTS, (64, 24)).short()
        us[:, 15:] = train.PAD
        them[5:, 20:] = train.PAD
        us[0, 1] = us[0, 0]
        them[3, 0] = train.INPUTS - 1
        target = torch.rand(64)

        def reference():
            acc = F.embedding_bag(torch.cat([us, them]).long(), model.w1, mode="sum", padding_idx=train.PAD)
            acc = torch.clamp(acc + model.b1, 0.0, 1.0)
            return torch.cat([acc[:64], acc[64:]], dim=1) @ model.w2 + model.b2

        grads = []
        for forward in (lambda: model(us, them), reference):
            model.zero_grad()
            out = forward()
            torch.mean((torch.sigmoid(out) - target) ** 2).backward()
            grads.append([out.detach().clone()] + [p.grad.clone() for p in (model.w1, model.b1, model.w2, model.b2)])
        for mine, theirs in zip(*grads):
            torch.testing.assert_close(mine, theirs, rtol=1e-4, atol=1e-5)
        self.assertEqual(float(grads[0][1][train.PAD].abs().max()), 0.0)


class ShortTraining(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.data = os.path.join(cls.dir.name, "synthetic.bin")
        with open(cls.data, "wb") as f:
            f.write(synthetic_records(6000, seed=3))

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def run_training(self, out, *extra):
        argv = ["--epochs", "3", "--batch", "512", "--threads", "2", "--out-dir", out, "--validation", "0.1",
                "--generator-note", "synthetic material test", *extra, self.data]
        return train.train_and_write(train.parse_args(argv), log=lambda *a: None)

    def test_file_provenance_and_agreement_with_the_float_model(self):
        out = os.path.join(self.dir.name, "a")
        path, model = self.run_training(out, "--lr", "3e-3")
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(os.path.basename(path), f"normal-{hashlib.sha256(data).hexdigest()[:12]}.nnue")
        self.assertEqual(len(data), train.FILE_SIZE)
        net = train.parse_network(data)  # verifies the checksum
        self.assertEqual(net["variant"], NORMAL)
        with open(path[:-5] + ".txt") as f:
            note = f.read()
        self.assertIn("Generator: synthetic material test\n", note)
        self.assertIn(f"{self.data}  6000 6000  ", note)
        self.assertIn("Positions used: 6000 (5400 training, 600 validation)", note)
        losses = note.split("Epochs (train loss, validation loss, seconds):\n")[1].splitlines()
        validation = [float(line.split()[2]) for line in losses]
        self.assertEqual(len(validation), 3)
        self.assertLess(validation[-1], validation[0])

        import torch
        recs, _ = train.read_records(self.data)
        us, them = train.stm_features(recs[:2000])
        us_t, them_t = torch.from_numpy(us), torch.from_numpy(them)
        int_cp = train.integer_evaluation(net, us, them)
        with torch.no_grad():
            float_cp = model(us_t, them_t).numpy() * 400
            # the training's forward pass on the file's weights is the engine's
            # formula but for the final truncation toward zero
            model.w1[:train.INPUTS] = torch.from_numpy(net["w1q"] / 255.0)
            model.b1[:] = torch.from_numpy(net["b1q"] / 255.0)
            model.w2[:] = torch.from_numpy(net["w2q"] / 64.0)
            model.b2[:] = net["b2q"] / (255.0 * 64.0)
            file_cp = model(us_t, them_t).numpy().astype(np.float64) * 400
        self.assertGreater(np.abs(file_cp).mean(), 50)  # the net learnt something to compare
        self.assertLess(np.abs(file_cp - int_cp).max(), 1.001)
        self.assertTrue(np.all(np.abs(int_cp) <= np.abs(file_cp) + 1e-3))
        # rounding the 512 output weights to 1/64 moves the score by tens of cp at most
        self.assertLess(np.abs(float_cp - int_cp).mean(), 15)
        self.assertLess(np.abs(float_cp - int_cp).max(), 60)

        lines = check_net.check_lines(path, self.data, 3)
        self.assertEqual(len(lines), 3)
        for line, r, cp in zip(lines, recs, int_cp):
            self.assertEqual(line, f"{train.fen_of(r)} {int(cp)}")

    def test_weights_keep_the_engine_bounds(self):
        path, _ = self.run_training(os.path.join(self.dir.name, "b"), "--lr", "10")
        with open(path, "rb") as f:
            net = train.parse_network(f.read())
        self.assertLessEqual(np.abs(net["w1q"]).max(), 497)
        self.assertLessEqual(np.abs(net["b1q"]).max(), 497)
        self.assertLessEqual(np.abs(net["w2q"]).max(), 992)
        # so high a rate drives weights to the bounds
        self.assertEqual(np.abs(net["w1q"]).max(), 497)
        self.assertEqual(np.abs(net["w2q"]).max(), 992)

    def test_same_seed_same_network(self):
        first, _ = self.run_training(os.path.join(self.dir.name, "c1"), "--seed", "5", "--epochs", "1")
        again, _ = self.run_training(os.path.join(self.dir.name, "c2"), "--seed", "5", "--epochs", "1",
                                     "--threads", "1")
        other, _ = self.run_training(os.path.join(self.dir.name, "c3"), "--seed", "6", "--epochs", "1")
        self.assertEqual(os.path.basename(first), os.path.basename(again))
        self.assertNotEqual(os.path.basename(first), os.path.basename(other))


if __name__ == "__main__":
    unittest.main()
