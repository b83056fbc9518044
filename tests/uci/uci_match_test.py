#!/usr/bin/python3
"""Checks uci_match.py: the game ends it decides per variant, its clocks,
its reading of info lines and its notation, the summary from engine 1's
side, and (when Fairy-Stockfish is installed) whole games: two between
Fairy-Stockfish and itself, and one each against small fake engines that
crash, hang or play an illegal move."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.dont_write_bytecode = True     # nothing is written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import uci_match as um  # noqa: E402

FSF = "/usr/games/fairy-stockfish"


class GameEnds(unittest.TestCase):
    # variant, FEN, legal moves, in check -> result, words of the reason (None: the game goes on)
    CASES = [
        ("chess", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", [], True, "1-0", "checkmate"),
        ("chess", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", [], False, "1/2-1/2", "stalemate"),
        ("crazyhouse", "6rk/5Npp/8/8/8/8/8/K7[Pq] b - - 0 1", [], True, "1-0", "checkmate"),
        # losers: the side without a move wins, checkmated or not
        ("losers", "7k/6Q1/6K1/8/8/8/p7/8 b - - 0 1", [], True, "0-1", "checkmated side wins"),
        ("losers", "7k/5Q2/6K1/8/8/8/p7/8 b - - 0 1", [], False, "0-1", "stalemated side wins"),
        # a bare king wins at once, whoever is to move, and before the no-move rule
        ("losers", "7k/8/8/8/8/8/P7/K7 w - - 0 1", ["a2a3"], False, "0-1", "bare king"),
        ("losers", "7k/8/8/8/8/8/p7/K7 b - - 0 1", [], False, "1-0", "bare king"),
        ("giveaway", "8/8/8/p6p/p6p/P6P/8/R7 b - - 0 1", [], False, "0-1", "side to move wins"),
        ("giveaway", "8/8/8/8/8/8/8/R7 b - - 0 1", [], False, "0-1", "no pieces"),
        # suicide: the piece counts of a side without a move
        ("suicide", "3R4/8/8/8/p7/P7/8/8 b - - 0 1", [], False, "0-1", "fewer pieces"),
        ("suicide", "3R4/8/8/p6p/p6p/P6P/8/8 b - - 0 1", [], False, "1-0", "more pieces"),
        ("suicide", "3R4/8/8/8/p7/p7/P7/8 b - - 0 1", [], False, "1/2-1/2", "equal"),
        ("suicide", "8/8/8/8/8/8/8/R7 b - - 0 1", [], False, "0-1", "no pieces"),
        # the fifty-move rule in every variant, after the no-move rule
        ("chess", "7k/8/6K1/8/8/8/8/6R1 w - - 99 80", ["g1g2"], False, None, None),
        ("chess", "7k/8/6K1/8/8/8/8/6R1 w - - 100 80", ["g1g2"], False, "1/2-1/2", "fifty"),
        ("suicide", "7k/8/8/8/8/8/8/R7 w - - 100 80", ["a1a2"], False, "1/2-1/2", "fifty"),
        ("chess", "6Rk/8/6K1/8/8/8/8/8 b - - 100 80", [], True, "1-0", "checkmate"),
        # insufficient material in normal chess only
        ("chess", "8/8/4k3/8/8/3K4/8/8 w - - 0 1", ["d3d4"], False, "1/2-1/2", "insufficient"),
        ("chess", "8/8/4k3/8/8/3K4/8/6n1 w - - 0 1", ["d3d4"], False, "1/2-1/2", "insufficient"),
        ("chess", "8/8/4k3/8/8/3K4/8/5B2 w - - 0 1", ["d3d4"], False, "1/2-1/2", "insufficient"),
        ("chess", "8/8/4k3/8/8/3K4/8/5R2 w - - 0 1", ["d3d4"], False, None, None),
        ("chess", "8/8/4k3/8/8/3K4/8/4NN2 w - - 0 1", ["d3d4"], False, None, None),
        ("crazyhouse", "8/8/4k3/8/8/3K4/8/8[] w - - 0 1", ["d3d4"], False, None, None),
        ("suicide", "8/8/4k3/8/8/3K4/8/8 w - - 0 1", ["d3d4"], False, None, None),
    ]

    def test_positions(self):
        for variant, fen, legal, check, result, words in self.CASES:
            with self.subTest(variant=variant, fen=fen):
                ending = um.decide_end(variant, fen, legal, check, 1, 10, 400)
                if result is None:
                    self.assertIsNone(ending)
                else:
                    self.assertEqual(ending.result, result)
                    self.assertIn(words, ending.reason)

    def test_suicide_keeps_the_giveaway_rule_alongside(self):
        # more pieces loses here, the side to move would win under giveaway's rule
        ending = um.decide_end("suicide", "3R4/8/8/p6p/p6p/P6P/8/8 b - - 0 1", [], False, 1, 10, 400)
        self.assertEqual((ending.result, ending.alternative), ("1-0", "0-1"))
        ending = um.decide_end("giveaway", "8/8/8/p6p/p6p/P6P/8/R7 b - - 0 1", [], False, 1, 10, 400)
        self.assertIsNone(ending.alternative)

    def test_repetition_and_move_cap(self):
        fen = "8/8/4k3/8/8/3K4/8/5R2 w - - 7 40"
        self.assertIsNone(um.decide_end("chess", fen, ["d3d4"], False, 2, 10, 400))
        self.assertIn("repetition", um.decide_end("chess", fen, ["d3d4"], False, 3, 10, 400).reason)
        self.assertIsNone(um.decide_end("chess", fen, ["d3d4"], False, 1, 399, 400))
        self.assertEqual(um.decide_end("chess", fen, ["d3d4"], False, 1, 400, 400),
                         ("1/2-1/2", "move cap of 400 plies", None))

    def test_repetition_key(self):
        # the move counters do not count, the holdings, castling and en passant do
        key = um.repetition_key
        self.assertEqual(key("r3k3/8/8/8/8/8/8/4K3[Pn] w q - 3 20"), key("r3k3/8/8/8/8/8/8/4K3[Pn] w q - 9 24"))
        for changed in ("r3k3/8/8/8/8/8/8/4K3[P] w q - 3 20", "r3k3/8/8/8/8/8/8/4K3[Pn] w - - 3 20",
                        "r3k3/8/8/8/8/8/8/4K3[Pn] b q - 3 20"):
            self.assertNotEqual(key("r3k3/8/8/8/8/8/8/4K3[Pn] w q - 3 20"), key(changed))


class Clocks(unittest.TestCase):
    def test_time_control(self):
        tc = um.parse_time_control("40/60", "0")
        self.assertEqual((tc.moves, tc.base_ms, tc.inc_ms, tc.text()), (40, 60000, 0, "40/60+0"))
        tc = um.parse_time_control("2.5", "0.05")
        self.assertEqual((tc.moves, tc.base_ms, tc.inc_ms, tc.text()), (0, 2500, 50, "2.5+0.05"))
        for bad in (("0", "1"), ("x", "1"), ("1", "-1"), ("0/10", "0")):
            with self.subTest(bad=bad):
                self.assertRaises(ValueError, um.parse_time_control, *bad)

    def test_flag_falls_below_zero_only(self):
        # elapsed times of one move -> whether the move counts, the clock after it
        for margin, elapsed, ok, after in ((0, 1000, True, 100), (0, 1000.5, False, -0.5),
                                           (50, 1049, True, 51), (50, 1051, False, -51)):
            with self.subTest(margin=margin, elapsed=elapsed):
                clock = um.Clock(um.TimeControl(0, 1000, 100), margin)
                self.assertEqual(clock.spend(elapsed), ok)
                self.assertAlmostEqual(clock.remaining, after)

    def test_periods(self):
        clock = um.Clock(um.TimeControl(2, 1000, 0))
        self.assertEqual(clock.movestogo(), 2)
        clock.spend(300)
        self.assertEqual((clock.movestogo(), clock.remaining), (1, 700))
        clock.spend(200)                 # the period ends: its time comes again
        self.assertEqual((clock.movestogo(), clock.remaining), (2, 1500))
        self.assertIsNone(um.Clock(um.TimeControl(0, 1000, 0)).movestogo())

    def test_go_line(self):
        white, black = um.Clock(um.TimeControl(0, 1500.7, 10)), um.Clock(um.TimeControl(0, 300, 25))
        self.assertEqual(um.go_command(white, black), "go wtime 1500 btime 300 winc 10 binc 25")


class InfoLines(unittest.TestCase):
    LEGAL = ["e2e4", "d2d4", "g1f3"]
    # line -> the words of each warning (none for a good line)
    CASES = [
        ("info depth 12 seldepth 20 multipv 1 score cp -35 nodes 1000 nps 5000 time 200 pv e2e4 e7e5 g1f3", []),
        ("info depth 5 score mate -3 lowerbound pv d2d4", []),
        ("info currmove g1f3 currmovenumber 3", []),
        ("info string anything goes here, even score 12", []),
        ("info depth 4 score 35 pv e2e4", ["score without cp"]),
        ("info depth x nodes 10", ["field without a number: depth"]),
        ("info depth 3 pv e2e4 e9e5", ["malformed move: pv e9e5"]),
        ("info depth 3 pv e7e5 e2e4", ["illegal pv move: 1 e7e5"]),
        ("info currmove a2a5", ["illegal currmove: a2a5"]),
        ("info depth 3 speed 10", ["unknown info keyword: speed"]),
        ("info depth 2 pv", ["empty pv"]),
        ("info", ["empty info line"]),
    ]

    def test_lines(self):
        for line, want in self.CASES:
            with self.subTest(line=line):
                warnings, _ = um.check_info(line, self.LEGAL)
                self.assertEqual(len(warnings), len(want), warnings)
                for w, words in zip(warnings, want):
                    self.assertIn(words, w)

    def test_counters_never_fall_within_a_search(self):
        search = um.SearchOutput(self.LEGAL)
        lines = ["info depth 9 nodes 5000 time 300 pv e2e4", "info depth 10 nodes 9000 time 450 pv d2d4",
                 "info depth 2 nodes 39 time 451 pv g1f3", "info depth 3 nodes 80 time 452 pv g1f3",
                 "info depth 4 nodes 120 time 400"]
        warnings = [search.info(line) for line in lines]
        self.assertEqual(warnings, [[], [], ["counter fell within one search: nodes 9000 to 39"], [],
                                    ["counter fell within one search: time 452 to 400"]])
        self.assertEqual(search.pv, ["g1f3"])

    def test_pv_is_returned_and_checked_move_by_move(self):
        _, pv = um.check_info("info depth 3 score cp 5 pv e2e4 e7e5 g1f3 time 5", self.LEGAL)
        self.assertEqual(pv, ["e2e4", "e7e5", "g1f3"])

        class Referee:      # the legal moves after each prefix of moves
            LISTS = {("e2e4",): ["e7e5", "d7d5"], ("e2e4", "e7e5"): ["d2d4"]}

            def legal_moves(self, start, moves):
                return self.LISTS[tuple(moves)]
        self.assertEqual(um.check_pv(Referee(), None, [], pv, self.LEGAL), (3, "g1f3"))
        self.assertIsNone(um.check_pv(Referee(), None, [], ["e2e4", "e7e5", "d2d4"], self.LEGAL))


class Notation(unittest.TestCase):
    # FEN, move, legal moves, check after, mate after -> SAN
    CASES = [
        ("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", ["e1g1", "e1c1"], False, False, "O-O"),
        ("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", ["e1g1", "e1c1"], False, False, "O-O-O"),
        ("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "a1d1", ["a1d1", "h1d1"], False, False, "Rad1"),
        ("4k3/8/8/8/R7/8/8/R3K3 w Q - 0 1", "a1a2", ["a1a2", "a4a2"], False, False, "R1a2"),
        ("4k3/8/8/8/8/8/8/1N1NK3 w - - 0 1", "b1c3", ["b1c3", "d1c3"], False, False, "Nbc3"),
        ("3k4/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", ["e5d6", "e5e6"], False, False, "exd6"),
        ("3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", ["b7b8q"], True, False, "b8=Q+"),
        ("k7/8/8/8/8/8/8/K6R w - - 0 1", "h1h8", ["h1h8"], True, True, "Rh8#"),
        ("k7/8/8/8/8/8/8/K6r[N] w - - 0 1", "N@b6", ["N@b6"], True, False, "N@b6+"),
        ("k7/8/8/8/8/8/1p6/K6r b - - 0 1", "b2a1k", ["b2a1k"], False, False, "bxa1=K"),
    ]

    def test_san(self):
        for fen, move, legal, check, mate, want in self.CASES:
            with self.subTest(move=move, fen=fen):
                self.assertEqual(um.san(fen, move, legal, check, mate), want)


def fake_game(number, engine1_white, result, abnormal=None):
    g = um.Game(number, engine1_white, None)
    g.result, g.reason, g.abnormal = result, "checkmate", abnormal
    g.names = ["One", "Two"]
    return g


class Summary(unittest.TestCase):
    def test_from_engine1s_side(self):
        cfg = um.parse_args(["one", "two", "chess", "4", "1", "0"])
        games = [fake_game(1, True, "1-0"), fake_game(2, False, "1-0"), fake_game(3, True, "1/2-1/2"),
                 fake_game(4, False, "0-1", (1, "illegal move", "bestmove e2e5"))]
        games[2].warnings.append((1, 7, "score without cp or mate and a number", "info score 3"))
        text = um.summary(games, cfg)
        self.assertIn("+2 =1 -1, score 2.5/4 (62.5 %)", text)
        self.assertIn(um.elo_line(um.estimate(2, 1, 1)), text)
        self.assertIn("game 4: engine 2 (Two), illegal move: bestmove e2e5", text)
        self.assertIn("engine 2: 1 (games 4)", text)
        self.assertIn("Protocol warnings of engine 2: 1; score without cp or mate and a number 1", text)
        self.assertIn("Protocol warnings of engine 1: 0", text)

    def test_pgn_of_a_game_from_a_fen(self):
        cfg = um.parse_args(["one", "two", "chess", "2", "1", "0", "--tc2", "0.5", "0"])
        g = fake_game(2, False, "1-0")
        g.start_fen = "7k/8/6K1/8/8/8/8/6R1 b - - 0 30"
        g.sans, g.times = ["Kg8", "Rh1", "Kf8", "Rh8#"], [100, 200, 300, 400]
        text = um.pgn(g, cfg, "2026.12.25")
        self.assertIn('[White "Two"]', text)
        self.assertIn('[WhiteTimeControl "0.5+0"]', text)
        self.assertIn('[FEN "7k/8/6K1/8/8/8/8/6R1 b - - 0 30"]', text)
        self.assertIn("30... Kg8 {0.10s} 31. Rh1 {0.20s} Kf8 {0.30s} 32. Rh8# {0.40s} {checkmate} 1-0", text)


FAKE_ENGINE = textwrap.dedent("""\
    import sys, time
    behaviour, position = sys.argv[1], ""
    for line in sys.stdin:
        cmd = line.split()
        if cmd[:1] == ["position"]:
            position = line
        elif cmd[:1] == ["uci"]:
            print("id name Fake\\nuciok", flush=True)
        elif cmd[:1] == ["isready"]:
            print("readyok", flush=True)
        elif cmd[:1] == ["go"]:
            if behaviour == "crash" or (behaviour == "mismatch" and "moves" in position):
                sys.exit(3)
            if behaviour == "mismatch":     # a legal first move, told wrongly
                print("info depth 1 score cp 9 pv d2d4 d7d5", flush=True)
                print("bestmove e2e4 ponder e2e4", flush=True)
                continue
            if behaviour == "hang":
                time.sleep(30)
            print("info depth 1 score 10 pv e2e4", flush=True)
            print("bestmove e2e5", flush=True)
        elif cmd[:1] == ["quit"]:
            break
    """)


@unittest.skipUnless(os.access(FSF, os.X_OK), "no Fairy-Stockfish")
class WholeGames(unittest.TestCase):
    def run_match(self, out, *args):
        return subprocess.run([sys.executable, os.path.join(HERE, "uci_match.py"), "-o", out] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)

    def test_fairy_stockfish_against_itself(self):
        with tempfile.TemporaryDirectory() as out:
            run = self.run_match(out, "-j", "2", FSF, FSF, "chess", "2", "1", "0.01")
            self.assertEqual(run.returncode, 0, run.stdout)
            with open(os.path.join(out, "games.pgn")) as f:
                games = f.read()
            self.assertEqual(games.count('[Variant "chess"]'), 2)
            self.assertEqual(games.count('[Termination "normal"]'), 2)
            self.assertIn("Abnormal endings: 0", run.stdout)
            self.assertRegex(run.stdout, r"Engine 1: \+(\d) =(\d) -(\d), score [\d.]+/2 ")

    def test_faulty_engines_lose(self):
        with tempfile.TemporaryDirectory() as out:
            fake = os.path.join(out, "fake.py")
            with open(fake, "w") as f:
                f.write(FAKE_ENGINE)
            for behaviour, kind, termination in (("crash", "crash", "abandoned"), ("hang", "hang", "abandoned"),
                                                 ("illegal", "illegal move", "rules infraction"),
                                                 ("mismatch", "crash", "abandoned")):
                with self.subTest(behaviour=behaviour):
                    run = self.run_match(os.path.join(out, behaviour), "--grace", "0.5", "--opt2", "Hash=1",
                                         "%s %s %s" % (sys.executable, fake, behaviour), FSF,
                                         "chess", "1", "0.2", "0")
                    self.assertEqual(run.returncode, 1, run.stdout)
                    self.assertIn("game 1: engine 1 (Fake), %s" % kind, run.stdout)
                    self.assertIn("Engine 1: +0 =0 -1", run.stdout)
                    with open(os.path.join(out, behaviour, "games.pgn")) as f:
                        self.assertIn('[Termination "%s"]' % termination, f.read())
                    if behaviour == "illegal":
                        self.assertIn("bestmove e2e5 after position startpos", run.stdout)
                        self.assertIn("Protocol warnings of engine 1: 1; score without cp", run.stdout)
                    if behaviour == "mismatch":
                        self.assertIn("game 1 ply 1: bestmove not the last pv's first move: e2e4, pv d2d4",
                                      run.stdout)
                        self.assertIn("game 1 ply 1: illegal ponder move: e2e4", run.stdout)
                        self.assertIn("Protocol warnings of engine 1: 2; bestmove not the last pv's first move 1; illegal ponder move 1", run.stdout)


if __name__ == "__main__":
    unittest.main()
