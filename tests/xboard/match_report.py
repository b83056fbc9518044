#!/usr/bin/python3
"""Reads the folders that match.sh leaves behind, merges their games into one
PGN and reports the match from engine 1's side.

usage: match_report.py OUTDIR

OUTDIR/NN/ is one XBoard instance: `asked` (games it was to play), `status`
(XBoard's exit status, 124 when the time bound stopped it), games.pgn,
debug.log, guard.log (the engine guards' crash and hang reports) and
xboard.out, and `uci` naming the engines (1, 2) that speak UCI through
polyglot. In every instance engine 1 is XBoard's first engine, white in
the odd rounds and black in the even ones.

The games are read from the PGN files. XBoard saves no game that ended
before its first move, nor one identical to the game saved just before it,
so a round missing from a PGN is taken from the instance's debug log (the
"New game (N)" line and the result XBoard sent the first engine); a round
in neither was never played or never finished.

Prints engine 1's wins, draws and losses, its score, an Elo estimate with
a 95 % interval, and every abnormal ending with the engine it is blamed on:
an illegal move, a false illegal-move claim, a false win or draw claim, a
loss on time, a crash or hang, an unfinished or missing game, and XBoard
stopped by its time bound or complaining. A checkmated side's claim of the
win in losers, which XBoard takes for a false claim and scores for the
mating side, is no engine fault: it is listed apart, as an interface
disagreement (the game keeps XBoard's result). A UCI engine claims and
resigns nothing: polyglot speaks for it, so a false claim (of a win, a
draw or an illegal move) or a resignation on its side is blamed on polyglot, and the resignation counts as abnormal
too. The merged games go to OUTDIR/games.pgn, numbered through all
instances.

Exit status 0 when every game was played and none ended abnormally, 1
otherwise, 2 on a usage error.
"""
import collections
import math
import os
import re
import sys

sys.dont_write_bytecode = True     # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import self_play_report as debug_games  # noqa: E402  (the debug-log reader and the final position)

# Endings that mean something went wrong, by what XBoard's comment says; the
# first match wins. Mates, resignations, adjudicated draws and claims XBoard
# verified are normal.
ABNORMAL = [
    ("crash", re.compile(r"\bengine[12] crashed\b|exited unexpectedly|program exits|"
                         r"Error reading from", re.I)),
    ("hang", re.compile(r"\bengine[12] hung\b")),
    ("illegal move", re.compile(r"Forfeit due to (invalid|illegal) move")),
    ("false illegal-move claim", re.compile(r"False illegal-move claim")),
    ("false claim", re.compile(r"False (win|draw) claim")),
    ("time forfeit", re.compile(r"wins on time|flag fell|out of time|time forfeit", re.I)),
    ("unfinished", re.compile(r"xboard exit|aborted|aborts|Game too long", re.I)),
]

TAG = re.compile(r'^\[(\w+)\s+"(.*)"\]\s*$')
RESULT_AT_END = re.compile(r"(?:\{([^{}]*)\}\s*)?(1-0|0-1|1/2-1/2|\*)\s*$")
NEW_GAME = re.compile(r"^New game \((\d+)\): .*\((w|b)\)\s*$")
FIRST_RESULT = re.compile(r"^\d+ >first : result (1-0|0-1|1/2-1/2|\*)(?:\s*\{(.*)\})?\s*$")
ILLEGAL_NOTICE = re.compile(r'^xboard: Illegal move ".*" from (first|second) machine')
GUARD_EVENT = re.compile(r"^\S+ engine([12]) (CRASH|HANG) (.*)$")
RESIGNS = re.compile(r"^(White|Black) resigns\b")

# The 95 % quantile of the normal distribution, two-sided.
Z95 = 1.959964


# ---- the arithmetic --------------------------------------------------------

def elo_of_score(score):
    """The Elo difference that makes `score` (0..1) the expected score:
    -400 log10(1/score - 1); +-inf for a score of 1 or 0."""
    if score >= 1:
        return math.inf
    if score <= 0:
        return -math.inf
    return -400.0 * math.log10(1.0 / score - 1.0)


def estimate(wins, draws, losses):
    """Engine 1's score and its Elo with the 95 % interval, from the
    trinomial model: each game scores 1, 1/2 or 0 with the frequencies seen,
    the mean score's standard error is the per-game deviation over sqrt(n),
    and the interval is the score's normal interval mapped to Elo.
    Returns (score, elo, low, high); None when no game was played."""
    n = wins + draws + losses
    if n == 0:
        return None
    score = (wins + 0.5 * draws) / n
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 +
                losses * score ** 2) / n
    margin = Z95 * math.sqrt(variance / n)
    return (score, elo_of_score(score),
            elo_of_score(score - margin), elo_of_score(score + margin))


def format_elo(value):
    if math.isinf(value):
        return "+inf" if value > 0 else "-inf"
    return "%+.0f" % (round(value) + 0.0)     # never "-0"


def elo_line(est):
    """"Elo: +147 +/- 269 (95 %: -33 .. +504)", the half width shown only
    when both ends of the interval are finite."""
    _, elo, low, high = est
    if math.isinf(low) or math.isinf(high):
        return "Elo: %s (95 %%: %s .. %s; too few games or too one-sided for an error bar)" % (
            format_elo(elo), format_elo(low), format_elo(high))
    return "Elo: %s +/- %.0f (95 %%: %s .. %s)" % (
        format_elo(elo), (high - low) / 2, format_elo(low), format_elo(high))


# ---- reading the games -----------------------------------------------------

def read_pgn(text):
    """The games of an XBoard PGN: [(tags, tag lines, move lines)]."""
    games = []
    tags = lines = moves = None
    for line in text.splitlines():
        m = TAG.match(line)
        if m:
            if tags is not None and any(s.strip() for s in moves):
                games.append((tags, lines, moves))
                tags = None
            if tags is None:
                tags, lines, moves = {}, [], []
            tags[m.group(1)] = m.group(2)
            lines.append(line)
        elif tags is not None:
            moves.append(line)
    if tags is not None:
        games.append((tags, lines, moves))
    return games


def termination(tags, moves):
    """(result, comment) from the end of a game's move text."""
    m = RESULT_AT_END.search("\n".join(moves).strip())
    if not m:
        return tags.get("Result", "*"), ""
    return m.group(2), " ".join((m.group(1) or "").split())


def read_debug(text):
    """{round: (engine 1 white, result, comment)} from a debug log; result
    None for a game that started and never ended."""
    games = {}
    current = None
    for line in text.splitlines():
        m = NEW_GAME.match(line)
        if m:
            current = int(m.group(1))
            games[current] = (m.group(2) == "w", None, "")
            continue
        m = FIRST_RESULT.match(line)
        if m and current is not None and games[current][1] is None:
            games[current] = (games[current][0], m.group(1), " ".join((m.group(2) or "").split()))
    return games


def classify(result, comment):
    """The kind of abnormal ending, or None for a normal one."""
    for kind, rx in ABNORMAL:
        if rx.search(comment):
            return kind
    return "unfinished" if result not in ("1-0", "0-1", "1/2-1/2") else None


def losers_mate(variant, comment, game):
    """Whether a false win claim is a losers checkmate: the side to move is
    checkmated and claimed the win its rules give it, which XBoard's losers
    scores for the mating side. game: the debug log's game (its set-up
    position and coordinate moves), or None."""
    m = re.match(r"False win claim: '(White|Black) Mates'$", comment)
    if variant != "losers" or not m or game is None:
        return False
    pos = debug_games.Position(game.fen, game.moves)
    side = "white" if pos.white else "black"
    return pos.valid and m.group(1).lower() == side and pos.checkmated()


def blame(kind, result, comment, e1_white):
    """'engine 1', 'engine 2' or 'unknown': the engine a crash or hang
    comment names, else the one that lost."""
    m = re.search(r"\bengine([12]) (crashed|hung)", comment)
    if m:
        return "engine " + m.group(1)
    if result not in ("1-0", "0-1"):
        return "unknown"
    return "engine 1" if (result == "0-1") == e1_white else "engine 2"


def adapter_blame(kind, who, comment, uci):
    """(kind, who) with polyglot taking the blame for what it says on behalf
    of a UCI engine (uci: the set of such engines, 1 and 2): a false claim,
    or a resignation, which is then abnormal. kind None for a normal
    ending."""
    if who not in ("engine 1", "engine 2") or int(who[-1]) not in uci:
        return kind, who
    if kind in ("false claim", "false illegal-move claim"):
        return kind, "polyglot for " + who
    if kind is None and RESIGNS.match(comment):
        return "resignation", "polyglot for " + who
    return kind, who


def e1_outcome(result, e1_white):
    """'W', 'D' or 'L' for engine 1, None for an unfinished game."""
    if result == "1/2-1/2":
        return "D"
    if result in ("1-0", "0-1"):
        return "W" if (result == "1-0") == e1_white else "L"
    return None


def slurp(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read()
    except OSError:
        return ""


class Match:
    """Everything read from OUTDIR: the games in order, the abnormal
    endings, the problems of the instances and the engines' names."""

    def __init__(self):
        self.asked = 0
        self.counts = collections.Counter()     # W, D, L for engine 1
        self.e1_white = 0
        self.abnormal = []                      # (where, kind, blamed, text)
        self.names = [None, None]
        self.merged = []                        # PGN text of the games, renumbered
        self.unsaved = 0                        # games recovered from debug logs
        self.endings = collections.Counter()    # how the finished games ended
        self.disagreements = []                 # (where, text): losers checkmates
        self.uci = False                        # a UCI engine played somewhere


def collect(outdir):
    match = Match()
    instances = sorted(d for d in os.listdir(outdir) if os.path.isdir(os.path.join(outdir, d))
                       and os.path.exists(os.path.join(outdir, d, "asked")))
    offset = 0
    for inst in instances:
        idir = os.path.join(outdir, inst)
        asked = int(slurp(os.path.join(idir, "asked")).strip() or 0)
        match.asked += asked
        uci = {int(w) for w in slurp(os.path.join(idir, "uci")).split() if w in ("1", "2")}
        match.uci = match.uci or bool(uci)
        debug = read_debug(slurp(os.path.join(idir, "debug.log")))
        logged = {g.number: g for g in debug_games.read_debug(os.path.join(idir, "debug.log"), inst)[0]}
        pgn = {}
        for tags, tag_lines, moves in read_pgn(slurp(os.path.join(idir, "games.pgn"))):
            rnd = tags.get("Round", "")
            if rnd.isdigit():
                pgn[int(rnd)] = (tags, tag_lines, moves)
        crash_games = collections.Counter()
        for rnd in range(1, asked + 1):
            where = "game %d (%s round %d)" % (offset + rnd, inst, rnd)
            e1_white = rnd % 2 == 1
            if rnd in pgn:
                tags, tag_lines, moves = pgn[rnd]
                result, comment = termination(tags, moves)
                if match.names[0] is None:
                    match.names = [tags.get("White"), tags.get("Black")] if e1_white else \
                        [tags.get("Black"), tags.get("White")]
                tag_lines = [re.sub(r'^\[Round "\d+"\]', '[Round "%d"]' % (offset + rnd), ln)
                             for ln in tag_lines]
                match.merged.append("\n".join(tag_lines + moves).rstrip() + "\n")
                source = ""
            elif rnd in debug:
                e1_white, result, comment = debug[rnd]
                result = result or "*"
                match.unsaved += 1
                source = ", not in the PGN"
            else:
                match.abnormal.append((where, "unfinished", "unknown", "never played"))
                continue
            match.e1_white += e1_white
            outcome = e1_outcome(result, e1_white)
            if outcome:
                match.counts[outcome] += 1
                match.endings[re.sub(r"^Xboard adjudication: ", "", comment) or result] += 1
            kind = classify(result, comment)
            if kind == "false claim" and rnd in pgn and \
                    losers_mate(pgn[rnd][0].get("Variant", "normal"), comment, logged.get(rnd)):
                match.disagreements.append((where, "%s {%s}" % (result, comment)))
                kind = None
            kind, who = adapter_blame(kind, blame(kind, result, comment, e1_white), comment, uci)
            if kind:
                if kind == "crash" or kind == "hang":
                    crash_games[who] += 1
                match.abnormal.append((where, kind, who, "%s {%s}%s" % (result, comment, source)))
        # A crash or hang between games ends no game; the guard still saw it.
        events = collections.Counter()
        for line in slurp(os.path.join(idir, "guard.log")).splitlines():
            m = GUARD_EVENT.match(line)
            if m:
                who = "engine " + m.group(1)
                events[who] += 1
                if events[who] > crash_games[who]:
                    match.abnormal.append(("%s, between games" % inst, m.group(2).lower(), who,
                                           m.group(3)[:200]))
        status = slurp(os.path.join(idir, "status")).strip()
        xout = slurp(os.path.join(idir, "xboard.out"))
        if status in ("124", "137"):
            match.abnormal.append((inst, "XBoard stopped by its time bound", "unknown", ""))
        elif status != "0":
            match.abnormal.append((inst, "XBoard failed", "unknown", "exit status %s" % (status or "?")))
        for line in xout.splitlines():
            # An illegal move is told here too, and already counted as its
            # game's ending.
            if line.startswith("xboard: ") and "final score" not in line and \
                    not ILLEGAL_NOTICE.match(line):
                match.abnormal.append((inst, "XBoard complaint", "unknown", line[len("xboard: "):]))
        offset += asked
    return match


def report(match, out=None):
    """Prints the report; returns the number of abnormal endings."""
    out = out or sys.stdout
    c = match.counts
    played = c["W"] + c["D"] + c["L"]
    names = " vs ".join(n or "?" for n in match.names)
    out.write("games: %d of %d finished (%s; engine 1 white in %d)%s\n" % (
        played, match.asked, names, match.e1_white,
        "" if not match.unsaved else ", %d taken from the debug logs" % match.unsaved))
    out.write("engine 1: +%d =%d -%d (wins, draws, losses)\n" % (c["W"], c["D"], c["L"]))
    est = estimate(c["W"], c["D"], c["L"])
    if est:
        out.write("score: %.1f %% (%s of %d)\n" % (
            100 * est[0], ("%g" % (c["W"] + 0.5 * c["D"])), played))
        out.write(elo_line(est) + "\n")
    else:
        out.write("score: no game finished\n")
    if match.endings:
        out.write("endings: %s\n" % ", ".join("%s %d" % kv for kv in match.endings.most_common()))
    blamed = collections.Counter(who for _, _, who, _ in match.abnormal)
    adapter = sum(n for who, n in blamed.items() if who.startswith("polyglot"))
    out.write("abnormal endings: %d (engine 1: %d, engine 2: %d, %sunknown: %d)\n" % (
        len(match.abnormal), blamed["engine 1"], blamed["engine 2"],
        "polyglot: %d, " % adapter if match.uci else "", blamed["unknown"]))
    for where, kind, who, text in match.abnormal:
        out.write("  %s: %s, %s%s\n" % (where, kind, "no engine blamed" if who == "unknown" else
                                       "blamed on " + who, ": " + text if text else ""))
    if match.disagreements:
        out.write("interface disagreements, not engine faults: %d losers checkmates XBoard scored for "
                  "the mating side (the rules give the mated side the win)\n" % len(match.disagreements))
        for where, text in match.disagreements:
            out.write("  %s: %s\n" % (where, text))
    return len(match.abnormal)


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        sys.stderr.write(__doc__)
        return 2
    match = collect(argv[1])
    with open(os.path.join(argv[1], "games.pgn"), "w") as f:
        f.write("\n".join(match.merged))
    abnormal = report(match)
    played = sum(match.counts.values())
    return 1 if abnormal or played != match.asked else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
