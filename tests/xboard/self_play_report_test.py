#!/usr/bin/python3
"""Checks that self_play_report.py counts every kind of ending it must tell
apart, on small debug logs written the way XBoard 4.9.1 writes them: the
endings seen in real self-play games, the two places where XBoard applies
other rules than Tarvo (and a real false claim that looks like one of them),
crashes, time bounds and games never played. Exit status 0 when all counts
are right."""
import contextlib
import io
import os
import sys
import tempfile

sys.dont_write_bytecode = True     # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import self_play_report as rep  # noqa: E402

FOOLS_MATE = ["f2f3", "e7e5", "g2g4", "d8h4"]     # white is checkmated


def game_lines(number, moves, result=None, verdicts=(), fen=None, book=True, extra=()):
    """Debug-log lines of one game in which the first engine plays white."""
    lines = []
    if fen:
        lines.append("10 >first : setboard " + fen)
    lines.append("New game (%d): Tarvo-Tarvo (w)" % number)
    white_to_move = not fen or fen.split()[1] == "w"
    for i, mv in enumerate(moves):
        mover, other = ("first ", "second") if white_to_move else ("second", "first ")
        if book and i == 0:
            lines.append("20 <%s: 0 0 0 0 %s (Book Move)" % (mover, mv))
        lines.append("20 <%s: move %s" % (mover, mv))
        lines.append("20 >%s: %s" % (other, mv))
        white_to_move = not white_to_move
    for engine, text in verdicts:
        lines.append("30 <%s: %s" % (engine, text))
    lines.extend(extra)
    if result:
        lines.append("GameEnds(27, %s, 4)" % result)
        lines.append("30 >first : result " + result)
        lines.append("30 >second: result " + result)
    return lines


def instance(root, variant, name, asked, games, status=0, guard="", xboard_out=None, head=()):
    d = os.path.join(root, variant, name)
    os.makedirs(d)
    with open(os.path.join(d, "debug.log"), "w") as f:
        f.write("\n".join(list(head) + [line for g in games for line in g]) + "\n")
    for fname, text in (("asked", "%d\n" % asked), ("status", "%d\n" % status),
                        ("guard.log", guard),
                        ("xboard.out", xboard_out if xboard_out is not None else
                         "xboard: Match Tarvo vs. Tarvo: final score 0-0-0\n")):
        with open(os.path.join(d, fname), "w") as f:
            f.write(text)


def build(root):
    # normal: a book opening and a mate, a false claim at move 3, a loss on
    # time, a game without a book move, Error answers before and in a game,
    # a crash.
    instance(root, "normal", "01", 3, [
        game_lines(1, FOOLS_MATE, "0-1 {Xboard adjudication: Checkmate}"),
        game_lines(2, ["e2e4", "e7e5"], "0-1 {False win claim: 'White Mates'}",
                   verdicts=[("first ", "1-0 {White Mates}")]),
        game_lines(3, ["d2d4"], "1-0 {White wins on time}"),
    ], head=["5 <first : Error (unknown command): memory"])
    instance(root, "normal", "02", 2, [
        game_lines(1, ["e2e4", "c7c5"], "1/2-1/2 {3 fold repetition}", book=False,
                   extra=["25 <second: Error (unknown command): foo"]),
        game_lines(2, ["e2e4"], "1-0 {second crashed: killed by signal 11 (SIGSEGV)}",
                   verdicts=[("second", "1-0 {second crashed: killed by signal 11 (SIGSEGV)}")]),
    ], guard="12:00:00 second CRASH killed by signal 11 (SIGSEGV); plays=b\n"
             "12:00:01 second RESTART after crash\n")
    # losers: the mated side's own claim of the win, taken for a false claim
    # by XBoard (an interface disagreement), and the same claim before any
    # mate (an engine fault); then an instance stopped by its time bound in
    # its second game, with a third never started.
    instance(root, "losers", "01", 2, [
        game_lines(1, FOOLS_MATE, "0-1 {False win claim: 'White Mates'}",
                   verdicts=[("first ", "1-0 {White Mates}")]),
        game_lines(2, FOOLS_MATE[:3], "0-1 {False win claim: 'White Mates'}",
                   verdicts=[("first ", "1-0 {White Mates}")]),
    ])
    instance(root, "losers", "02", 3, [
        game_lines(1, ["e2e3", "b7b6"], "1-0 {Xboard adjudication: Bare king}"),
        game_lines(2, ["e2e3"]),
    ], status=124, xboard_out="")
    # suicide: stalemates with equal piece counts (a draw for XBoard) and
    # with the stalemated side ahead in pieces (XBoard gives the other side
    # the win: a third disagreement, left for a human), and a loss of all
    # pieces scored as Tarvo scores it.
    instance(root, "suicide", "01", 3, [
        game_lines(1, ["h2h4"], "1/2-1/2 {Xboard adjudication: Stalemate}",
                   fen="8/8/p7/p7/P7/8/7P/8 w - - 0 1"),
        game_lines(2, ["h2h4"], "1-0 {Xboard adjudication: Stalemate}",
                   fen="8/8/p7/p7/P7/1p6/7P/8 w - - 0 1"),
        game_lines(3, ["b4a3"], "1-0 {Xboard adjudication: Stalemate}",
                   fen="8/8/8/8/1p6/P7/8/8 b - - 0 1"),
    ])


CASES = [
    # variant, counter, expected
    ("normal", "asked", 5), ("normal", "played", 5),
    ("normal", "white", 2), ("normal", "draw", 1), ("normal", "black", 2),
    ("normal", "false_claim", 1), ("normal", "time_loss", 1), ("normal", "crash", 1),
    ("normal", "no_book", 1), ("normal", "error_reply", 2), ("normal", "unclassified", 0),
    ("losers", "asked", 5), ("losers", "played", 3),
    ("losers", "losers_mate", 1), ("losers", "false_claim", 1),
    ("losers", "unfinished", 1), ("losers", "missing", 1), ("losers", "hang", 1),
    ("suicide", "suicide_stalemate", 1), ("suicide", "unclassified", 1),
    ("suicide", "draw", 1), ("suicide", "white", 2),
    ("total", "xboard_error", 0),
    ("total", "illegal", 0),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        build(root)
        table, examples, endings = rep.collect(root, ["normal", "losers", "suicide"])
        with contextlib.redirect_stdout(io.StringIO()) as printed:
            faults = rep.report(table, examples, endings)
    for variant, key, want in CASES:
        got = table[variant][key]
        if got != want:
            failures.append("%s %s: %d, expected %d" % (variant, key, got, want))
    # Two false claims, one each of time loss, crash, hang, unfinished game,
    # missing game and game without a book move, two Error answers; the
    # disagreements are none of them.
    want_faults = 10
    if faults != want_faults:
        failures.append("engine faults: %d, expected %d" % (faults, want_faults))
    if "suicide/01 game 2" not in printed.getvalue():
        failures.append("the unclassified suicide stalemate is not shown")
    for f in failures:
        print("self_play_report: " + f)
    if failures:
        print(printed.getvalue())
        return 1
    print("self_play_report: %d counts right" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
