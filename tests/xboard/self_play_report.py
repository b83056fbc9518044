#!/usr/bin/python3
"""Reads the folders that self_play.sh leaves behind and reports the games.

usage: self_play_report.py OUTDIR VARIANT...

OUTDIR/VARIANT/NN/ is one XBoard instance: `asked` (games it was to play),
`status` (XBoard's exit status, 124 when the time bound stopped it),
games.pgn, debug.log, guard.log and xboard.out.

Every game is taken from the debug log, which holds all of them (XBoard does
not save a game that ended before its first move, nor one identical to the
one saved before it), and classified by the result XBoard sent the engines
("result 0-1 {comment}", the same comment as in the PGN):

  engine faults     false win or draw claims, losses on time, illegal moves and
                    false illegal-move claims, crashes and hangs reported by
                    the engine guard, XBoard stopped by its time bound, games
                    left unfinished, games never played, games whose first
                    move did not come from the shipped book, and Error
                    answers from an engine;
  interface         endings where XBoard 4.9.1 applies other rules than
  disagreements     Tarvo, recognised from the final position (rebuilt from
                    the moves) and from the result line the engines printed
                    for it: a losers checkmate scored for the mating side,
                    and a suicide stalemate with equal piece counts scored as
                    a draw, where Tarvo gives the stalemated side the win;
  unclassified      any other ending, and any game where an engine's own
                    result for the final position differs from XBoard's.

Prints a table per variant and a total, then examples of every fault,
disagreement and unclassified game with the debug-log lines that show it.
Exit status 0 when no engine fault occurred, 1 otherwise.
"""
import collections
import os
import re
import sys

FAULTS = [
    # key, column title, description in the totals
    ("false_claim", "claim", "false claims"),
    ("time_loss", "time", "losses on time"),
    ("illegal", "illeg", "illegal moves or false illegal-move claims"),
    ("crash", "crash", "engine crashes"),
    ("hang", "hang", "hangs (engine guard or XBoard's time bound)"),
    ("unfinished", "unfin", "unfinished games"),
    ("missing", "miss", "missing games"),
    ("no_book", "nobook", "games whose first move was not a book move"),
    ("error_reply", "error", "Error or Illegal-move answers from an engine"),
    ("xboard_error", "xberr", "XBoard complaints or failures"),
]
DISAGREEMENTS = [
    ("losers_mate", "lmate", "losers checkmates XBoard scored for the mating side"),
    ("suicide_stalemate", "sstale",
     "suicide stalemates with equal piece counts XBoard scored as a draw"),
]

LINE = re.compile(r"^(\d+) ([<>])(first|second) *:(?: (.*))?$")
NEW_GAME = re.compile(r"^New game \((\d+)\): ")
RESULT = re.compile(r"^(1-0|0-1|1/2-1/2|\*)(?:\s*\{(.*)\})?\s*$")
MOVE = re.compile(r"^move\s+(\S+)")

# Endings by what XBoard's comment says; the first match wins.
ENDING_KINDS = [
    ("crash", re.compile(r"\b(first|second) crashed\b|exited unexpectedly|program exits")),
    ("hang", re.compile(r"\b(first|second) hung\b")),
    ("illegal", re.compile(r"False illegal-move claim|Illegal move|illegal move|"
                           r"invalid move|Forfeit due to")),
    ("false_claim", re.compile(r"False (win|draw) claim")),
    ("time_loss", re.compile(r"on time|flag fell|flags fell|out of time|time forfeit", re.I)),
    ("unfinished", re.compile(r"xboard exit|aborted|aborts|too long", re.I)),
]
# Endings that are normal when the result agrees with the rules.
NORMAL_ENDING = re.compile(
    r"^(Xboard adjudication: (Checkmate|Stalemate|Bare king|Insufficient mating material|"
    r"50-move rule|repetition draw|repetition|Trivial draw)|"
    r"(White|Black) (Mates|mates|resigns)|3 fold repetition|Fifty move rule|Draw|"
    r"Draw claim: .*)$")


# ---- the final position ---------------------------------------------------

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"


class Position:
    """The board after a game's moves, enough to count the pieces and to
    tell a checkmate: {square: piece letter}, the side to move and the
    square a pawn may take en passant."""

    def __init__(self, fen, moves):
        rows, stm = (fen.split() + ["w"])[:2]
        self.board = {}
        for r, row in enumerate(rows.split("/")[:8]):
            f = 0
            for c in row:
                if c.isdigit():
                    f += int(c)
                elif c.isalpha():
                    if f < 8:
                        self.board["abcdefgh"[f] + str(8 - r)] = c
                    f += 1
        self.white = stm != "b"
        self.ep = None
        self.valid = True
        for mv in moves:
            if not self.play(mv):
                self.valid = False
                break

    def play(self, mv):
        """Castling is a king move of two files, en passant a pawn's diagonal
        step to an empty square, a promotion carries the new piece's letter
        and a drop is written P@e4."""
        board = self.board
        ep, self.ep = self.ep, None
        if "@" in mv:
            piece, sq = mv.split("@")
            board[sq[:2]] = piece.upper() if self.white else piece.lower()
        else:
            src, dst, promo = mv[:2], mv[2:4], mv[4:5]
            piece = board.pop(src, None)
            if piece is None or piece.isupper() != self.white:
                return False
            if piece in "Pp" and src[0] != dst[0] and dst not in board:
                board.pop(dst[0] + src[1], None)
            if piece in "Pp" and abs(int(dst[1]) - int(src[1])) == 2:
                self.ep = src[0] + str((int(src[1]) + int(dst[1])) // 2)
            if piece in "Kk" and src[0] == "e" and dst[0] in "cg" and src[1] == dst[1]:
                rook_from, rook_to = ("h", "f") if dst[0] == "g" else ("a", "d")
                rook = board.pop(rook_from + src[1], None)
                if rook:
                    board[rook_to + src[1]] = rook
            if promo:
                piece = promo.upper() if self.white else promo.lower()
            board[dst] = piece
        self.white = not self.white
        return True

    def counts(self):
        white = sum(1 for p in self.board.values() if p.isupper())
        return white, len(self.board) - white

    # Orthodox moves, for the checkmate test of losers, where captures being
    # compulsory does not change whether a side has a legal move at all.
    @staticmethod
    def _sq(f, r):
        return "abcdefgh"[f] + str(r + 1) if 0 <= f < 8 and 0 <= r < 8 else None

    def _attacked(self, board, sq, by_white):
        f, r = "abcdefgh".index(sq[0]), int(sq[1]) - 1
        def own(p, kind):
            return p is not None and p.upper() == kind and p.isupper() == by_white
        pawn_rank = r - 1 if by_white else r + 1
        for df in (-1, 1):
            if own(board.get(self._sq(f + df, pawn_rank)), "P"):
                return True
        for df, dr in ((1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)):
            if own(board.get(self._sq(f + df, r + dr)), "N"):
                return True
        for df in (-1, 0, 1):
            for dr in (-1, 0, 1):
                if (df or dr) and own(board.get(self._sq(f + df, r + dr)), "K"):
                    return True
        for dirs, kinds in ((((1, 0), (-1, 0), (0, 1), (0, -1)), "RQ"),
                            (((1, 1), (1, -1), (-1, 1), (-1, -1)), "BQ")):
            for df, dr in dirs:
                x, y = f + df, r + dr
                while self._sq(x, y):
                    p = board.get(self._sq(x, y))
                    if p is not None:
                        if p.isupper() == by_white and p.upper() in kinds:
                            return True
                        break
                    x, y = x + df, y + dr
        return False

    def _king_safe(self, board, white):
        kings = [sq for sq, p in board.items() if p == ("K" if white else "k")]
        return all(not self._attacked(board, k, not white) for k in kings)

    def _targets(self, sq, p):
        f, r = "abcdefgh".index(sq[0]), int(sq[1]) - 1
        white = p.isupper()
        kind = p.upper()
        if kind == "P":
            step = 1 if white else -1
            one = self._sq(f, r + step)
            if one and one not in self.board:
                yield one
                two = self._sq(f, r + 2 * step)
                if r == (1 if white else 6) and two not in self.board:
                    yield two
            for df in (-1, 1):
                t = self._sq(f + df, r + step)
                if t and ((t in self.board and self.board[t].isupper() != white) or t == self.ep):
                    yield t
            return
        if kind in "NK":
            steps = ((1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)) \
                if kind == "N" else [(a, b) for a in (-1, 0, 1) for b in (-1, 0, 1) if a or b]
            for df, dr in steps:
                t = self._sq(f + df, r + dr)
                if t and (t not in self.board or self.board[t].isupper() != white):
                    yield t
            return
        dirs = []
        if kind in "RQ":
            dirs += [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if kind in "BQ":
            dirs += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for df, dr in dirs:
            x, y = f + df, r + dr
            while self._sq(x, y):
                t = self._sq(x, y)
                if t in self.board:
                    if self.board[t].isupper() != white:
                        yield t
                    break
                yield t
                x, y = x + df, y + dr

    def has_legal_move(self):
        for sq, p in list(self.board.items()):
            if p.isupper() != self.white:
                continue
            for t in self._targets(sq, p):
                board = dict(self.board)
                del board[sq]
                if p.upper() == "P" and t == self.ep and t not in self.board:
                    board.pop(t[0] + sq[1], None)
                board[t] = p
                if self._king_safe(board, self.white):
                    return True
        return False

    def checkmated(self):
        """Whether the side to move is in check and has no legal move."""
        return not self._king_safe(self.board, self.white) and not self.has_legal_move()


# ---- reading the files ----------------------------------------------------

class Game:
    def __init__(self, where, number, line_no):
        self.where = where              # "variant/NN"
        self.fen = START_FEN
        self.number = number            # XBoard's game number (the PGN round)
        self.start_line = line_no
        self.moves = []                 # coordinate moves as the engines sent them
        self.first_move_book = None     # whether the first move was announced as a book move
        self.book_seen = set()          # engines that announced a book move so far
        self.result = None              # XBoard's result and comment
        self.comment = ""
        self.result_line = None
        self.verdicts = []              # (engine, result, comment, line no.) at the final position
        self.errors = []                # (line no., text)
        self.kind = None
        self.note = ""


def read_debug(path, where):
    """The games in one debug log, and the Error answers before the first."""
    games, early_errors = [], []
    game = None
    fen = START_FEN                     # the position XBoard set up for the next game
    try:
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
    except OSError:
        return games, early_errors
    for no, text in enumerate(lines, 1):
        m = NEW_GAME.match(text)
        if m:
            game = Game(where, int(m.group(1)), no)
            game.fen = fen
            games.append(game)
            continue
        m = LINE.match(text)
        if not m:
            continue
        _, direction, engine, body = m.groups()
        body = (body or "").strip()
        if direction == ">" and engine == "first":
            if body == "new":
                fen = START_FEN
            elif body.startswith("setboard "):
                fen = body[len("setboard "):]
        if game is None:
            if direction == "<" and re.match(r"^(Error|Illegal move|illegal move)", body):
                early_errors.append((no, "%s: %s" % (engine, body)))
            continue
        if direction == ">":
            r = re.match(r"^result\s+(1-0|0-1|1/2-1/2|\*)\s*(?:\{(.*)\})?", body)
            if r and game.result is None:
                game.result, game.comment, game.result_line = r.group(1), (r.group(2) or "").strip(), no
            continue
        if body.endswith("(Book Move)"):
            game.book_seen.add(engine)
        mv = MOVE.match(body)
        if mv:
            if game.result is None:
                if not game.moves:
                    game.first_move_book = engine in game.book_seen
                game.moves.append(mv.group(1))
            continue
        r = RESULT.match(body)
        if r and r.group(1) != "*":
            # Lines after a new move would belong to a later position; the
            # verdicts kept are those given when the last move was on the board.
            game.verdicts.append((engine, len(game.moves), r.group(1), (r.group(2) or "").strip(), no))
            continue
        if re.match(r"^(Error|Illegal move|illegal move)", body):
            game.errors.append((no, "%s: %s" % (engine, body)))
    for g in games:
        g.verdicts = [(e, res, c, no) for e, n, res, c, no in g.verdicts if n == len(g.moves)]
    return games, early_errors


def read_pgn_rounds(path):
    """{round: (result, comment)} of the games saved in the PGN."""
    rounds = {}
    try:
        with open(path, encoding="latin-1") as f:
            text = f.read()
    except OSError:
        return rounds
    for chunk in re.split(r"\n(?=\[Event )", text):
        m = re.search(r'^\[Round "(\d+)"\]', chunk, re.M)
        if not m:
            continue
        body = re.sub(r"^\[.*\]\s*$", "", chunk, flags=re.M).strip()
        r = re.search(r"(?:\{([^{}]*)\}\s*)?(1-0|0-1|1/2-1/2|\*)\s*$", body)
        # XBoard wraps long comments over lines.
        rounds[int(m.group(1))] = (r.group(2), " ".join((r.group(1) or "").split())) if r else ("*", "")
    return rounds


def slurp(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read()
    except OSError:
        return ""


# ---- classification -------------------------------------------------------

def winner_name(result):
    return {"1-0": "white", "0-1": "black", "1/2-1/2": "draw"}.get(result, "none")


def classify(variant, g):
    """Sets g.kind: a fault key, a disagreement key, 'normal' or 'unclassified'."""
    if g.result is None:
        g.kind, g.note = "unfinished", "no result: XBoard stopped during the game"
        return
    pos = Position(g.fen, g.moves)
    stm = "white" if pos.white else "black"
    other = "black" if pos.white else "white"
    said = sorted({winner_name(res) for _, res, _, _ in g.verdicts})
    xb = winner_name(g.result)
    tarvo_agrees = not said or said == [stm]
    # Losers: the checkmated side has won by Tarvo's rules. XBoard 4.9.1 does
    # not adjudicate the mate; it takes that side's claim of the win for a
    # false claim and scores the game for the mating side.
    if variant == "losers" and pos.valid and xb == other and tarvo_agrees:
        claim = re.match(r"False win claim: '(White|Black) Mates'$", g.comment)
        if ("Checkmate" in g.comment or (claim and claim.group(1).lower() == stm)) \
                and pos.checkmated():
            g.kind = "losers_mate"
            g.note = "%s is checkmated; Tarvo: %s wins" % (stm, stm)
            return
    for kind, rx in ENDING_KINDS:
        if rx.search(g.comment):
            g.kind = kind
            return
    if g.result == "*":
        g.kind = "unfinished"
        return
    # Suicide: the stalemated side has won by Tarvo's rules; XBoard gives the
    # win to the side with fewer pieces and draws when the counts are equal.
    if variant == "suicide" and "Stalemate" in g.comment and pos.valid:
        white, black = pos.counts()
        if white == black and g.result == "1/2-1/2" and tarvo_agrees:
            g.kind = "suicide_stalemate"
            g.note = "%s is stalemated, %d pieces each; Tarvo: %s wins" % (stm, white, stm)
            return
        if xb != stm:
            g.kind = "unclassified"
            g.note = "%s is stalemated with %d pieces against %d; Tarvo: %s wins" % (
                stm, white if pos.white else black, black if pos.white else white, stm)
            return
    if said and said != [xb]:
        g.kind = "unclassified"
        g.note = "the engines said %s, XBoard %s" % ("/".join(said), xb)
        return
    g.kind = "normal" if NORMAL_ENDING.match(g.comment) else "unclassified"


# ---- report ---------------------------------------------------------------

def example(g, lines):
    text = "  %s game %d: %s {%s} after %d plies" % (
        g.where, g.number, g.result or "no result", g.comment, len(g.moves))
    if g.note:
        text += "; " + g.note
    out = [text]
    for no in lines:
        out.append("      debug.log:%d  %s" % (no, g.line_text(no)))
    return "\n".join(out)


def collect(outdir, variants):
    """Counts per variant and in total, examples by kind, and the endings
    seen per variant."""
    table = collections.OrderedDict()
    examples = collections.defaultdict(list)
    endings = collections.OrderedDict()
    for variant in variants:
        row = collections.Counter()
        endings[variant] = collections.Counter()
        distinct = set()
        vdir = os.path.join(outdir, variant)
        instances = sorted(d for d in os.listdir(vdir) if os.path.isdir(os.path.join(vdir, d))) \
            if os.path.isdir(vdir) else []
        for inst in instances:
            idir = os.path.join(vdir, inst)
            where = "%s/%s" % (variant, inst)
            asked = int(slurp(os.path.join(idir, "asked")).strip() or 0)
            status = slurp(os.path.join(idir, "status")).strip()
            debug_path = os.path.join(idir, "debug.log")
            debug_lines = slurp(debug_path).splitlines()
            games, early_errors = read_debug(debug_path, where)
            line_text = lambda no, L=debug_lines: L[no - 1] if 0 < no <= len(L) else ""
            if early_errors:
                row["error_reply"] += len(early_errors)
                examples["error_reply"].append("  %s before the first game:\n%s" % (where, "\n".join(
                    "      debug.log:%d  %s" % (no, line_text(no)) for no, _ in early_errors[:3])))
            saved = read_pgn_rounds(os.path.join(idir, "games.pgn"))
            row["asked"] += asked
            for g in games:
                g.line_text = line_text
                classify(variant, g)
                if g.kind != "unfinished":
                    distinct.add((g.fen, tuple(g.moves)))
                    endings[variant][re.sub(r"^Xboard adjudication: ", "", g.comment) or g.result] += 1
                    row["played"] += 1
                    row[{"1-0": "white", "0-1": "black"}.get(g.result, "draw")] += 1
                row["saved"] += g.number in saved
                if g.number in saved and g.result and \
                        saved[g.number] != (g.result, " ".join(g.comment.split())):
                    examples["pgn_mismatch"].append(
                        "  %s game %d: PGN %s {%s}, debug log %s {%s}" % (
                            where, g.number, saved[g.number][0], saved[g.number][1],
                            g.result, g.comment))
                if g.kind != "normal":
                    row[g.kind] += 1
                    shown = [no for _, _, _, no in g.verdicts][-2:] + (
                        [g.result_line] if g.result_line else [])
                    examples[g.kind].append(example(g, sorted(set(shown))))
                # The books serve games from the start position only.
                if g.first_move_book is False and g.fen == START_FEN and g.kind != "unfinished":
                    row["no_book"] += 1
                    examples["no_book"].append(example(g, [g.start_line]))
                if g.errors:
                    row["error_reply"] += len(g.errors)
                    examples["error_reply"].append(example(g, [no for no, _ in g.errors][:3]))
            # Games XBoard never started: it died or was stopped before them.
            row["missing"] += max(0, asked - len(games))
            guard = slurp(os.path.join(idir, "guard.log"))
            events = collections.Counter(m.group(1) for m in re.finditer(r" (CRASH|HANG) ", guard))
            crash_games = sum(1 for g in games if g.kind == "crash")
            hang_games = sum(1 for g in games if g.kind == "hang")
            # A crash between games ends no game: the guard's log still counts it.
            row["crash"] += max(0, events["CRASH"] - crash_games)
            row["hang"] += max(0, events["HANG"] - hang_games)
            for ln in guard.splitlines():
                if " CRASH " in ln or " HANG " in ln:
                    examples["guard"].append("  %s guard.log: %s" % (where, ln[:400]))
            if status == "124" or status == "137":
                row["hang"] += 1
                examples["hang"].append("  %s: XBoard stopped by its time bound" % where)
            elif status != "0":
                row["xboard_error"] += 1
                examples["xboard_error"].append("  %s: XBoard exit status %s" % (where, status or "?"))
            xout = slurp(os.path.join(idir, "xboard.out"))
            for ln in xout.splitlines():
                if ln.startswith("xboard: ") and "final score" not in ln:
                    row["xboard_error"] += 1
                    examples["xboard_error"].append("  %s: %s" % (where, ln))
            if status == "0" and "final score" not in xout:
                row["xboard_error"] += 1
                examples["xboard_error"].append("  %s: XBoard printed no final score" % where)
        row["distinct"] = len(distinct)
        table[variant] = row
    total = collections.Counter()
    for row in table.values():
        total.update(row)
    table["total"] = total
    return table, examples, endings


def report(table, examples, endings):
    """Prints the report; returns the number of engine faults."""
    total = table["total"]
    cols = [("games", None)] + [("1-0", "white"), ("draw", "draw"), ("0-1", "black")] + \
        [(t, k) for k, t, _ in FAULTS] + [("|", None)] + [(t, k) for k, t, _ in DISAGREEMENTS] + \
        [("|", None), ("other", "unclassified")]
    head = "%-11s" % "variant" + "".join(
        " |" if t == "|" else " %9s" % t if t == "games" else " %5s" % t for t, _ in cols)
    print(head)
    for name, row in table.items():
        cells = []
        for t, k in cols:
            if t == "|":
                cells.append(" |")
            elif t == "games":
                cells.append(" %9s" % ("%d/%d" % (row["played"], row["asked"])))
            else:
                cells.append(" %5d" % row[k])
        print("%-11s" % name + "".join(cells))
    print("games: played/asked (a game played has a result); 1-0 white won, 0-1 black won;")
    print("faults: " + "; ".join("%s %s" % (t, d) for _, t, d in FAULTS))
    print("interface disagreements, not engine faults: " +
          "; ".join("%s %s" % (t, d) for _, t, d in DISAGREEMENTS) +
          "; other: endings not recognised, or an engine's result differing from XBoard's")
    if total["saved"] != total["played"] + total["unfinished"]:
        print("(%d of the games that started were saved in the PGN files)" % total["saved"])

    faults = sum(total[k] for k, _, _ in FAULTS)
    print()
    print("engine faults: %d%s" % (faults, "" if not faults else " (" + ", ".join(
        "%d %s" % (total[k], d) for k, _, d in FAULTS if total[k]) + ")"))
    print("interface disagreements (not engine faults): " + ", ".join(
        "%d %s" % (total[k], d) for k, _, d in DISAGREEMENTS))
    print("unclassified: %d" % total["unclassified"])
    # Games with the same moves say no more than one of them: the count shows
    # how much the books and the clock varied the play.
    print("endings (and the number of games with distinct moves):")
    for variant, seen in endings.items():
        print("  %-10s %d distinct: %s" % (variant, table[variant]["distinct"],
                                          ", ".join("%s %d" % kv for kv in seen.most_common())))
    sections = [(k, d) for k, _, d in FAULTS] + [("guard", "engine guard reports")] + \
        [(k, d) for k, _, d in DISAGREEMENTS] + \
        [("unclassified", "unclassified endings (look at these)"),
         ("pgn_mismatch", "games whose PGN result differs from the debug log")]
    for key, desc in sections:
        if examples[key]:
            limit = 30 if key in ("unclassified", "pgn_mismatch") else 5
            print("\n%s (%d%s):" % (desc, len(examples[key]),
                                    ", first %d" % limit if len(examples[key]) > limit else ""))
            print("\n".join(examples[key][:limit]))
    return faults


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    return 1 if report(*collect(argv[1], argv[2:])) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
