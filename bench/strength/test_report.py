#!/usr/bin/python3
"""Checks of elo.py and report.py: python3 -m unittest discover bench/strength"""
import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import elo  # noqa: E402
import report  # noqa: E402


class EloTest(unittest.TestCase):
    def test_values(self):
        # (W, L, D) -> Elo, half width of the 95 % interval; worked by hand:
        # 60/20/20: s = 0.7, var = 0.16, se = 0.04, interval 0.6216..0.7784
        cases = [((60, 20, 20), 147.2, 66.0),
                 ((20, 60, 20), -147.2, 66.0),
                 ((10, 10, 0), 0.0, 163.3),   # all decisive: var 0.25, se 0.112
                 ((0, 0, 10), 0.0, 0.0),      # all draws: no spread
                 ((75, 25, 0), 190.8, 81.2)]  # 119.2..281.5
        for wld, want, err in cases:
            with self.subTest(wld=wld):
                self.assertAlmostEqual(elo.elo(*wld)[0], want, delta=0.05)
                self.assertAlmostEqual(elo.error_bar(*wld), err, delta=0.05)

    def test_draws_narrow_the_bar(self):
        self.assertLess(elo.error_bar(10, 10, 80), elo.error_bar(50, 50, 0))

    def test_edges(self):
        self.assertEqual(elo.fmt_elo(0, 0, 0), "n/a")
        self.assertEqual(elo.fmt_elo(3, 0, 0), "+inf +-inf")
        self.assertEqual(elo.fmt_elo(0, 3, 0), "-inf +-inf")
        # few games: the interval reaches 0 %, so the bar is open-ended
        self.assertEqual(elo.fmt_elo(0, 2, 1), "-279.6 +-inf")
        self.assertEqual(elo.fmt_elo(5, 5, 0), "+0.0 +-251.8")
        # 1 win in 100 draws: finite, and the interval stays inside (0, 1)
        e, lo, hi = elo.elo(1, 0, 100)
        self.assertTrue(all(math.isfinite(x) for x in (e, lo, hi)))
        self.assertLess(lo, e)
        self.assertLess(e, hi)


class TableTest(unittest.TestCase):
    def make_run(self, root, label, run, planned, summary=None, log=""):
        d = os.path.join(root, label, run)
        os.makedirs(d)
        with open(os.path.join(d, "planned"), "w") as f:
            f.write("%d\n" % planned)
        if summary is not None:
            with open(os.path.join(d, "summary.txt"), "w") as f:
                f.write(summary + "\n")
        with open(os.path.join(d, "xmatch.log"), "w") as f:
            f.write(log)

    def test_runs_add_up_and_problems_are_listed(self):
        with tempfile.TemporaryDirectory() as root:
            self.make_run(root, "toga", "run-01", 4,
                          'xmatch: normal 1 games=4/4 e1="Tarvo" +2 -1 =1 abnormal=0(e1:0,e2:0) '
                          'endings{Checkmate:3} engine-errors{e1:0, e2:0} time=500s out=/x')
            self.make_run(root, "toga", "run-02", 4,
                          'xmatch: normal 1 games=3/4 e1="Tarvo" +0 -2 =1 abnormal=1(e1:1,e2:0) '
                          '[g2 time-forfeit by e1 0-1 {White wins on time}] endings{x:1} '
                          'engine-errors{e1:0, e2:0} guard{crash:1, hang:0} TIMEOUT(900s) time=900s out=/x')
            self.make_run(root, "phalanx", "run-01", 2, None,
                          "xmatch: engine program not in PATH: phalanx\n")
            with open(os.path.join(root, "order"), "w") as f:
                f.write("toga\nphalanx\n")
            text = report.table(root)
        rows = text.splitlines()
        self.assertTrue(rows[2].startswith("toga"))
        self.assertIn("7/8", rows[2])
        self.assertIn("+2 -3 =2", rows[2])
        self.assertIn("42.9 %", rows[2])
        self.assertIn("1 (tested 1, other 0)", rows[2])
        self.assertIn("%s" % elo.fmt_elo(2, 3, 2), rows[2])
        self.assertTrue(rows[3].startswith("phalanx"))
        self.assertIn("0/2", rows[3])
        for want in ("toga/run-02: g2 time-forfeit by e1", "toga/run-02: guard{crash:1, hang:0}",
                     "toga/run-02: TIMEOUT(900s)", "toga/run-02: only 3 of 4 games",
                     "phalanx/run-01: no result (xmatch: engine program not in PATH: phalanx)"):
            self.assertIn(want, text)
        self.assertNotIn("toga/run-01", text)

    def test_openings_wrap_round(self):
        with tempfile.TemporaryDirectory() as root:
            src, out = os.path.join(root, "o.pgn"), os.path.join(root, "s.pgn")
            with open(src, "w") as f:
                f.write('[Event "a"]\n1. e4 *\n\n[Event "b"]\n1. d4 *\n\n[Event "c"]\n1. c4 *\n')
            report.openings(src, 2, 3, out)
            with open(out) as f:
                events = [l for l in f if l.startswith("[Event")]
        self.assertEqual(events, ['[Event "c"]\n', '[Event "a"]\n', '[Event "b"]\n'])


if __name__ == "__main__":
    unittest.main()
