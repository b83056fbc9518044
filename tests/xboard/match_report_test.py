#!/usr/bin/python3
"""Checks match_report.py: the Elo estimate and its interval for known
results, the endings it takes for abnormal and for normal, and the reading
of instance folders written the way XBoard 4.9.1 writes them (a game only
in the debug log, a crash between games, a time bound, the merged PGN, what
polyglot says for a UCI engine)."""
import io
import math
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True     # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match_report as rep  # noqa: E402


class Arithmetic(unittest.TestCase):
    # wins, draws, losses -> score, Elo, low, high of the 95 % interval,
    # worked out by hand from the trinomial model
    CASES = [
        ((6, 2, 2), 0.7, 147.2, -33.4, 504.0),
        ((10, 0, 10), 0.5, 0.0, -163.3, 163.3),
        ((0, 20, 0), 0.5, 0.0, 0.0, 0.0),       # all draws: no spread at all
        ((13, 20, 7), 0.575, 52.5, -22.3, 132.6),
        ((1, 1, 4), 0.25, -190.8, -math.inf, 38.8),
        ((3, 0, 0), 1.0, math.inf, math.inf, math.inf),
    ]

    def test_known_results(self):
        for wdl, score, elo, low, high in self.CASES:
            with self.subTest(wdl=wdl):
                got = rep.estimate(*wdl)
                self.assertAlmostEqual(got[0], score, places=6)
                for g, want in zip(got[1:], (elo, low, high)):
                    if math.isinf(want):
                        self.assertEqual(g, want)
                    else:
                        self.assertAlmostEqual(g, want, delta=0.05)

    def test_textbook_points(self):
        # +200 Elo expects 75.97 %, a score of 3/4 is +190.8
        self.assertAlmostEqual(rep.elo_of_score(1 / (1 + 10 ** -0.5)), 200.0, places=6)
        self.assertAlmostEqual(rep.elo_of_score(0.75), 190.85, places=2)
        self.assertIsNone(rep.estimate(0, 0, 0))

    def test_printed_line(self):
        self.assertEqual(rep.elo_line(rep.estimate(6, 2, 2)), "Elo: +147 +/- 269 (95 %: -33 .. +504)")
        self.assertIn("-inf .. +39", rep.elo_line(rep.estimate(1, 1, 4)))
        self.assertNotIn("+/-", rep.elo_line(rep.estimate(1, 1, 4)))


class Endings(unittest.TestCase):
    # result, comment -> kind (None: a normal ending)
    CASES = [
        ("1-0", "Xboard adjudication: Checkmate", None),
        ("1/2-1/2", "Xboard adjudication: Stalemate", None),
        ("1/2-1/2", "Xboard adjudication: repetition draw", None),
        ("1/2-1/2", "Xboard adjudication: 50-move rule", None),
        ("0-1", "White resigns", None),
        ("1/2-1/2", "Draw claim: 3-fold repetition", None),
        ("0-1", "engine1 crashed: killed by signal 11 (SIGSEGV)", "crash"),
        ("1-0", "engine2 hung: no pong to ping 5 in 30 s", "hang"),
        ("0-1", "Xboard: Forfeit due to invalid move: e1g1 (e1g1) res=20", "illegal move"),
        ("0-1", "False illegal-move claim", "false illegal-move claim"),
        ("0-1", "False win claim: 'White Mates'", "false claim"),
        ("1-0", "Black wins on time", "time forfeit"),
        ("*", "", "unfinished"),
        ("1-0", "", None),
    ]

    def test_kinds(self):
        for result, comment, kind in self.CASES:
            with self.subTest(comment=comment):
                self.assertEqual(rep.classify(result, comment), kind)

    def test_blame(self):
        # a crash names its engine even when it played the winning colour's
        # opponent; otherwise the loser is blamed, by colour
        self.assertEqual(rep.blame("crash", "1-0", "engine1 crashed: exit 3", False), "engine 1")
        self.assertEqual(rep.blame("time forfeit", "1-0", "Black wins on time", True), "engine 2")
        self.assertEqual(rep.blame("time forfeit", "1-0", "Black wins on time", False), "engine 1")
        self.assertEqual(rep.blame("unfinished", "*", "", True), "unknown")


def pgn_game(rnd, white, black, result, comment, moves="1. e4 e5 2. Nf3 Nc6", variant=None):
    return ('[Event "Computer Chess Game"]\n[Site "vm"]\n[Date "2026.12.25"]\n'
            '[Round "%d"]\n[White "%s"]\n[Black "%s"]\n[Result "%s"]\n[TimeControl "10+0"]\n%s\n'
            '%s {+0.31/9 0.5}\n{%s} %s\n\n' % (rnd, white, black, result,
                                                 '[Variant "%s"]\n' % variant if variant else "",
                                                 moves, comment, result))


def instance(root, name, asked, games, debug="", guard="", status=0,
             xboard_out="xboard: Match A vs. B: final score 0-0-0\n", uci=""):
    d = os.path.join(root, name)
    os.makedirs(d)
    files = {"asked": "%d\n" % asked, "status": "%d\n" % status, "games.pgn": "".join(games),
             "debug.log": debug, "guard.log": guard, "xboard.out": xboard_out, "uci": uci}
    for fname, text in files.items():
        with open(os.path.join(d, fname), "w") as f:
            f.write(text)


class Folders(unittest.TestCase):
    def run_report(self, build):
        with tempfile.TemporaryDirectory() as root:
            build(root)
            with io.StringIO() as printed:
                stdout, sys.stdout = sys.stdout, printed
                try:
                    rc = rep.main(["match_report.py", root])
                finally:
                    sys.stdout = stdout
                text = printed.getvalue()
            with open(os.path.join(root, "games.pgn")) as f:
                merged = f.read()
        return rc, text, merged

    def test_clean_match(self):
        def build(root):
            instance(root, "01", 2, [pgn_game(1, "A", "B", "1-0", "Xboard adjudication: Checkmate"),
                                     pgn_game(2, "B", "A", "1/2-1/2", "Xboard adjudication: Stalemate")])
            instance(root, "02", 2, [pgn_game(1, "A", "B", "0-1", "White resigns"),
                                     pgn_game(2, "B", "A", "0-1", "Xboard adjudication: Checkmate")])
        rc, text, merged = self.run_report(build)
        self.assertEqual(rc, 0, text)
        self.assertIn("games: 4 of 4 finished (A vs B; engine 1 white in 2)", text)
        self.assertIn("engine 1: +2 =1 -1 ", text)
        self.assertIn("score: 62.5 % (2.5 of 4)", text)
        self.assertIn("endings: Checkmate 2, Stalemate 1, White resigns 1", text)
        self.assertIn("abnormal endings: 0 ", text)
        self.assertEqual([ln for ln in merged.splitlines() if ln.startswith("[Round")],
                         ['[Round "%d"]' % r for r in (1, 2, 3, 4)])

    def test_faults_are_counted_and_blamed(self):
        def build(root):
            # engine 1 wins, loses, draws, and wins when engine 2 forfeits on time
            instance(root, "01", 4, [
                pgn_game(1, "A", "B", "1-0", "Xboard adjudication: Checkmate"),
                pgn_game(2, "B", "A", "1-0", "Xboard adjudication: Checkmate"),
                pgn_game(3, "A", "B", "1/2-1/2", "Xboard adjudication: repetition draw"),
                pgn_game(4, "B", "A", "0-1", "Black wins on time"),
            ])
            # round 2 ended by a crash before its first move, so only the
            # debug log has it; round 3 a false claim; the guard saw the
            # crash of that game and a hang of engine 2 between games
            instance(root, "02", 3, [
                pgn_game(1, "A", "B", "1/2-1/2", "Xboard adjudication: 50-move rule"),
                pgn_game(3, "A", "B", "0-1", "False win claim: 'White Mates'"),
            ], debug="New game (1): A-B (w)\n10 >first : result 1/2-1/2 {Xboard adjudication: 50-move rule}\n"
                     "New game (2): A-B (b)\n"
                     "20 >first : result 1-0 {engine1 crashed: killed by signal 11 (SIGSEGV)}\n"
                     "New game (3): A-B (w)\n30 >first : result 0-1 {False win claim: 'White Mates'}\n",
                guard="12:00:00 engine1 CRASH killed by signal 11 (SIGSEGV); plays=b stm=b plies=0\n"
                      "12:00:01 engine1 RESTART after crash\n"
                      "12:01:00 engine2 HANG no pong to ping 9 in 30 s; plays=? stm=w plies=0\n")
            # stopped by its time bound during its second game
            instance(root, "03", 2, [pgn_game(1, "A", "B", "1-0", "Black resigns")],
                     debug="New game (1): A-B (w)\n5 >first : result 1-0 {Black resigns}\n"
                           "New game (2): A-B (b)\n",
                     status=124, xboard_out="")
        rc, text, merged = self.run_report(build)
        self.assertEqual(rc, 1, text)
        self.assertIn("games: 8 of 9 finished", text)
        self.assertIn("2 taken from the debug logs", text)
        self.assertIn("engine 1: +3 =2 -3 ", text)
        self.assertIn("abnormal endings: 6 (engine 1: 2, engine 2: 2, unknown: 2)", text)
        for line in ("game 4 (01 round 4): time forfeit, blamed on engine 2",
                     "game 6 (02 round 2): crash, blamed on engine 1",
                     "game 7 (02 round 3): false claim, blamed on engine 1",
                     "02, between games: hang, blamed on engine 2",
                     "game 9 (03 round 2): unfinished, no engine blamed",
                     "03: XBoard stopped by its time bound"):
            self.assertIn(line, text)
        # the saved games, renumbered through the instances
        self.assertEqual([ln for ln in merged.splitlines() if ln.startswith("[Round")],
                         ['[Round "%d"]' % r for r in (1, 2, 3, 4, 5, 7, 8)])

    def test_polyglot_is_blamed_for_what_it_says_for_a_uci_engine(self):
        # engine 1 speaks UCI: a false claim and a resignation on its side
        # come from polyglot; a loss on time is still the engine's, and the
        # xboard engine's resignation stays a normal ending
        def build(root):
            instance(root, "01", 4, [
                pgn_game(1, "A", "B", "0-1", "False draw claim: 'Draw by repetition'"),
                pgn_game(2, "B", "A", "1-0", "Black resigns"),
                pgn_game(3, "A", "B", "1-0", "Black resigns"),
                pgn_game(4, "B", "A", "1-0", "White wins on time"),
            ], uci="1\n")
        rc, text, _ = self.run_report(build)
        self.assertEqual(rc, 1, text)
        self.assertIn("engine 1: +1 =0 -3 ", text)
        self.assertIn("abnormal endings: 3 (engine 1: 1, engine 2: 0, polyglot: 2, unknown: 0)", text)
        for line in ("game 1 (01 round 1): false claim, blamed on polyglot for engine 1",
                     "game 2 (01 round 2): resignation, blamed on polyglot for engine 1",
                     "game 4 (01 round 4): time forfeit, blamed on engine 1"):
            self.assertIn(line, text)
        self.assertNotIn("game 3 ", text)

    def test_losers_checkmate_claims_are_disagreements(self):
        # Fool's mate in losers: white, checkmated, has won by the rules and
        # claims it; XBoard scores the mate for black and calls the claim
        # false. The same claim where white is not mated stays a fault.
        mate = ["f2f3", "e7e5", "g2g4", "d8h4"]
        not_mate = ["f2f3", "e7e5", "g2g4", "d8g5"]

        def log(moves, comment):
            lines = ["New game (%d): A-B (w)" % (1 if moves is mate else 2)]
            for i, mv in enumerate(moves):
                mover, other = ("first", "second") if i % 2 == 0 else ("second", "first")
                lines += ["%d <%s : move %s" % (i, mover, mv), "%d >%s : %s" % (i, other, mv)]
            lines.append("9 >first : result 0-1 {%s}" % comment)
            return "\n".join(lines) + "\n"

        claim = "False win claim: 'White Mates'"

        def build(root):
            instance(root, "01", 2, [
                pgn_game(1, "A", "B", "0-1", claim, "1. f3 e5 2. g4 Qh4#", "losers"),
                pgn_game(2, "B", "A", "0-1", claim, "1. f3 e5 2. g4 Qg5", "losers"),
            ], debug=log(mate, claim) + log(not_mate, claim))
        rc, text, _ = self.run_report(build)
        self.assertIn("abnormal endings: 1 (engine 1: 0, engine 2: 1, unknown: 0)", text)
        self.assertIn("game 2 (01 round 2): false claim, blamed on engine 2", text)
        self.assertIn("interface disagreements, not engine faults: 1 losers checkmates", text)
        self.assertIn("  game 1 (01 round 1): 0-1 {%s}" % claim, text)
        self.assertEqual(rc, 1, text)


if __name__ == "__main__":
    unittest.main()
