#!/usr/bin/python3
"""Plays a match between two UCI engines, with an outside referee.

usage: uci_match.py [-j N] [-o DIR] [--tc2 BASE INC] [--opt1 NAME=VALUE]...
                    [--opt2 NAME=VALUE]... [--dir1 DIR] [--dir2 DIR]
                    [--margin MS] [--grace S] [--max-plies N] [--fens FILE]
                    'ENGINE1 CMD' 'ENGINE2 CMD' VARIANT GAMES BASE INC

VARIANT is chess, crazyhouse, suicide, giveaway or losers (the UCI_Variant
names). BASE and INC are seconds, fractions allowed; BASE may be written
MOVES/SECONDS for a period of MOVES moves (the engines are then told
movestogo and the clock gets SECONDS again after each period). --tc2 gives
engine 2 a time control of its own. The engine commands are split like a
shell line and run in --dir1/--dir2 (default: the current directory).
Engine 1 is white in the odd games. Each game starts fresh processes: both
engines and the referee; -j games run at a time.

The referee is Fairy-Stockfish (--referee, default
/usr/games/fairy-stockfish): for every position it lists the legal moves
(`go perft 1`) and shows the FEN and the checkers (`d`). A move not in its
list loses, and so do a crash, no bestmove within the clock plus --grace
seconds (a hang), and a clock below zero: the script keeps the clocks
itself, from the wall time between sending `go` and reading `bestmove`,
then adds the increment. --margin MS lets a clock go that far below zero
before it counts as a loss on time (0 by default; the summary states it).
These are the abnormal endings, listed with the engine blamed.

The game ends are decided here, from the referee's move list and FEN:
- no legal move: chess and crazyhouse, checkmate when in check, else a
  stalemate draw. Giveaway and losers: the side without a move wins (in
  losers also when checkmated). Suicide: the side without a move wins with
  fewer pieces than the other side (or none), loses with more and draws
  with as many. These are the chess servers' rules; Fairy-Stockfish's
  variants score them the same way (checked by hand, and checked again for
  every such ending: the referee scores the last move with
  `go depth 3 searchmoves MOVE`, and any game it would score otherwise is
  reported). A suicide game ended this way is also reported with the score
  it would get under the rule that the side without a move always wins
  (giveaway's rule, which some suicide programs use).
- losers: a side left with only its king wins.
- the halfmove clock of the referee's FEN reaching 100: a draw in every
  variant (Fairy-Stockfish applies the rule in all of them; note that it
  resets the clock on a pawn drop).
- the same FEN, move counters left out, for the third time: a draw.
- chess only: bare kings, or king and one bishop or knight against king.
- --max-plies (default 400) plies played: adjudicated a draw.

Engine output is checked as it comes: every bestmove must be legal, its
ponder move legal after it, and every info line well formed (known
keywords, numbers where numbers belong, `score cp N` or `score mate N`,
nodes and time that never fall within a search, a
first pv move and a currmove that are legal, and the whole last pv of each
search legal move by move and led by the move played); anything else is a
protocol warning, counted and listed but not an abnormal ending.

DIR (default uci-match-<time>) receives games.pgn (SAN moves, the time of
each move as a comment, Variant, result and termination tags), summary.txt
(also printed: engine 1's wins, draws and losses, its score, the Elo with a
95 % interval, the end reasons, the abnormal endings and the warnings) and
logs/NNN.log, every line sent and read in game NNN.

Exit status 0 when every game ended normally, 1 otherwise, 2 on a usage
error.
"""
import argparse
import collections
import concurrent.futures
import datetime
import os
import queue
import re
import shlex
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True     # nothing is written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xboard"))
from match_report import estimate, elo_line  # noqa: E402  (the Elo estimate and its line)

VARIANTS = ("chess", "crazyhouse", "suicide", "giveaway", "losers")
WHITE_WINS, BLACK_WINS, DRAW, UNFINISHED = "1-0", "0-1", "1/2-1/2", "*"
MOVE = re.compile(r"^(?:[a-h][1-8][a-h][1-8][qrbnk]?|[PNBRQK]@[a-h][1-8])$")


# ---- positions and game ends ------------------------------------------------

def fen_board(fen):
    """{square: piece letter} of a FEN's board ("e4": "P"); the holdings in
    brackets and the promoted-piece marks "~" are left out."""
    placement = fen.split()[0].split("[")[0]
    board = {}
    for r, row in enumerate(placement.split("/")[:8]):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            elif c.isalpha():
                board["abcdefgh"[f] + str(8 - r)] = c
                f += 1
    return board


def fen_side(fen):
    return fen.split()[1]


def fen_halfmove(fen):
    fields = fen.split()
    return int(fields[4]) if len(fields) > 4 and fields[4].isdigit() else 0


def repetition_key(fen):
    """The FEN without its move counters: equal keys are the same position."""
    return " ".join(fen.split()[:4])


def other(side):
    return "b" if side == "w" else "w"


def win_for(side):
    return WHITE_WINS if side == "w" else BLACK_WINS


Ending = collections.namedtuple("Ending", "result reason alternative")
Ending.__new__.__defaults__ = (None,)


def no_move_ending(variant, fen, in_check):
    """The ending of a position whose side to move has no legal move."""
    side = fen_side(fen)
    if variant in ("chess", "crazyhouse"):
        return Ending(win_for(other(side)), "checkmate") if in_check else Ending(DRAW, "stalemate")
    if variant == "losers":
        return Ending(win_for(side), "checkmated side wins" if in_check else "stalemated side wins")
    board = fen_board(fen).values()
    own = sum(1 for p in board if (p.isupper()) == (side == "w"))
    theirs = len(board) - own
    if variant == "giveaway":
        return Ending(win_for(side), "no legal move, side to move wins" if own else "no pieces left")
    # suicide: the piece counts decide; the giveaway rule is kept alongside
    if own < theirs:
        ending = Ending(win_for(side), "no legal move, fewer pieces wins" if own else "no pieces left")
    elif own > theirs:
        ending = Ending(win_for(other(side)), "no legal move, more pieces loses")
    else:
        ending = Ending(DRAW, "no legal move, equal pieces draw")
    return ending._replace(alternative=win_for(side))


def insufficient_material(board):
    """Bare kings, or king and one bishop or knight against king."""
    rest = [p for p in board.values() if p not in "Kk"]
    return not rest or (len(rest) == 1 and rest[0] in "BNbn")


def decide_end(variant, fen, legal, in_check, repetitions, plies, max_plies):
    """The ending of the position `fen` (from the referee, with its `legal`
    moves and whether its side to move is in check), or None while the game
    goes on. `repetitions` counts how often this position has stood on the
    board, this time included; `plies` is the number of moves played."""
    board = fen_board(fen)
    if variant == "losers":
        # white is looked at first; two bare kings cannot arise from play
        for side, king in (("w", "K"), ("b", "k")):
            if not any(p != king and (p.isupper() == (side == "w")) for p in board.values()):
                return Ending(win_for(side), "bare king wins")
    if not legal:
        return no_move_ending(variant, fen, in_check)
    if fen_halfmove(fen) >= 100:
        return Ending(DRAW, "fifty-move rule")
    if repetitions >= 3:
        return Ending(DRAW, "threefold repetition")
    if variant == "chess" and insufficient_material(board):
        return Ending(DRAW, "insufficient material")
    if plies >= max_plies:
        return Ending(DRAW, "move cap of %d plies" % max_plies)
    return None


# ---- clocks -------------------------------------------------------------------

def parse_time_control(base, inc):
    """("40/60", "0") -> TimeControl(40, 60000, 0); ("2.5", "0.05") ->
    TimeControl(0, 2500, 50). Raises ValueError on a malformed value."""
    moves = 0
    if "/" in base:
        m, base = base.split("/", 1)
        moves = int(m)
        if moves <= 0:
            raise ValueError("moves per period must be positive")
    base_ms, inc_ms = float(base) * 1000, float(inc) * 1000
    if base_ms <= 0 or inc_ms < 0:
        raise ValueError("the base time must be positive and the increment not negative")
    return TimeControl(moves, base_ms, inc_ms)


class TimeControl(collections.namedtuple("TimeControl", "moves base_ms inc_ms")):
    def text(self):
        """The PGN TimeControl value: "40/60+0", "2.5+0.05"."""
        def s(ms):
            return ("%.3f" % (ms / 1000)).rstrip("0").rstrip(".")
        return ("%d/" % self.moves if self.moves else "") + s(self.base_ms) + "+" + s(self.inc_ms)


class Clock:
    """One engine's clock in milliseconds."""

    def __init__(self, tc, margin_ms=0):
        self.tc = tc
        self.margin_ms = margin_ms
        self.remaining = tc.base_ms
        self.moves_made = 0

    def movestogo(self):
        """Moves left in the current period, None without periods."""
        return self.tc.moves - self.moves_made % self.tc.moves if self.tc.moves else None

    def spend(self, elapsed_ms):
        """Takes a move's thinking time off the clock. Returns False when the
        clock fell below zero (less the margin): a loss on time, and the
        clock is left as it fell. Otherwise adds the increment, and the base
        time again at the end of a period, and returns True."""
        self.remaining -= elapsed_ms
        if self.remaining < -self.margin_ms:
            return False
        self.moves_made += 1
        self.remaining += self.tc.inc_ms
        if self.tc.moves and self.moves_made % self.tc.moves == 0:
            self.remaining += self.tc.base_ms
        return True


def go_command(white, black):
    """The go line for the side to move; `white` and `black` are the Clocks
    of the engines playing those colours, the side to move's first when
    periods are in use (movestogo is the mover's)."""
    return "go wtime %d btime %d winc %d binc %d" % (
        max(0, int(white.remaining)), max(0, int(black.remaining)),
        int(white.tc.inc_ms), int(black.tc.inc_ms))


# ---- checking the engines' output -------------------------------------------

INT_FIELDS = {"depth", "seldepth", "time", "nodes", "multipv", "currmovenumber", "hashfull",
              "nps", "tbhits", "sbhits", "cpuload"}
MOVE_LISTS = {"pv", "refutation", "currline"}
KEYWORDS = INT_FIELDS | MOVE_LISTS | {"score", "currmove", "string"}


def check_info(line, legal):
    """Checks one info line against the UCI grammar and the position's legal
    moves. Returns (warnings, pv): the problems found as short texts, and
    the pv's moves (empty when there is none)."""
    tokens = line.split()[1:]
    warnings, pv = [], []
    if not tokens:
        return ["empty info line"], pv
    i = 0
    while i < len(tokens):
        if warnings and tokens[i] not in KEYWORDS:
            i += 1                  # after a fault, on to the next keyword
            continue
        key = tokens[i]
        i += 1
        if key == "string":
            break
        if key in INT_FIELDS:
            if i >= len(tokens) or not re.match(r"^-?\d+$", tokens[i]):
                warnings.append("field without a number: %s" % key)
            else:
                i += 1
        elif key == "score":
            if i + 1 < len(tokens) and tokens[i] in ("cp", "mate") and re.match(r"^-?\d+$", tokens[i + 1]):
                i += 2
                if i < len(tokens) and tokens[i] in ("lowerbound", "upperbound"):
                    i += 1
            else:
                warnings.append("score without cp or mate and a number")
        elif key == "currmove":
            if i >= len(tokens) or not MOVE.match(tokens[i]):
                warnings.append("currmove without a move")
            else:
                if tokens[i] not in legal:
                    warnings.append("illegal currmove: %s" % tokens[i])
                i += 1
        elif key in MOVE_LISTS:
            moves = []
            while i < len(tokens) and tokens[i] not in KEYWORDS:
                moves.append(tokens[i])
                i += 1
            bad = [m for m in moves if not MOVE.match(m)]
            if not moves and key == "pv":
                warnings.append("empty pv")
            elif bad:
                warnings.append("malformed move: %s %s" % (key, bad[0]))
            elif key == "pv":
                pv = moves
                if moves[0] not in legal:
                    warnings.append("illegal pv move: 1 %s" % moves[0])
        else:
            warnings.append("unknown info keyword: %s" % key)
    return warnings, pv


class SearchOutput:
    """The info lines of one search, line by line: each line's own faults,
    and the counters that must not fall within a search (nodes and time,
    reported once per search), and the last pv."""

    def __init__(self, legal):
        self.legal = legal
        self.pv = []
        self.highest = {}
        self.fallen = set()

    def info(self, line):
        warnings, pv = check_info(line, self.legal)
        if pv:
            self.pv = pv
        for key in ("nodes", "time"):
            m = re.search(r"\b%s (\d+)\b" % key, line.split(" string ")[0])
            if not m:
                continue
            value = int(m.group(1))
            if value < self.highest.get(key, 0) and key not in self.fallen:
                self.fallen.add(key)
                warnings.append("counter fell within one search: %s %d to %d" % (key, self.highest[key], value))
            self.highest[key] = max(value, self.highest.get(key, 0))
        return warnings


def check_pv(referee, start_fen, moves, pv, legal):
    """The first illegal move of `pv` played from the position after
    `moves` (whose legal moves are `legal`), as (index from 1, move), or None
    when the whole pv is legal."""
    for k, move in enumerate(pv):
        if k:
            legal = referee.legal_moves(start_fen, moves + pv[:k])
        if move not in legal:
            return k + 1, move
    return None


# ---- notation --------------------------------------------------------------

def san(fen, move, legal, gives_check, mates):
    """The SAN of `move` (a UCI move in `legal`) in the position `fen`;
    `gives_check` and `mates` describe the position after it."""
    suffix = "#" if mates else "+" if gives_check else ""
    if "@" in move:
        return move[0] + "@" + move[2:] + suffix
    board = fen_board(fen)
    frm, to, promo = move[:2], move[2:4], move[4:]
    piece = board[frm].upper()
    if piece == "K" and abs(ord(frm[0]) - ord(to[0])) == 2:
        return ("O-O" if to[0] == "g" else "O-O-O") + suffix
    capture = to in board or (piece == "P" and frm[0] != to[0])
    if piece == "P":
        text = (frm[0] + "x" if capture else "") + to
    else:
        rivals = [m[:2] for m in legal if m[2:4] == to and m[:2] != frm and m[:2] in board and
                  board[m[:2]] == board[frm] and "@" not in m]
        if not rivals:
            where = ""
        elif all(r[0] != frm[0] for r in rivals):
            where = frm[0]
        elif all(r[1] != frm[1] for r in rivals):
            where = frm[1]
        else:
            where = frm
        text = piece + where + ("x" if capture else "") + to
    if promo:
        text += "=" + promo.upper()
    return text + suffix


# ---- processes ------------------------------------------------------------------

class EngineFailure(Exception):
    def __init__(self, kind, detail):
        super().__init__("%s: %s" % (kind, detail))
        self.kind, self.detail = kind, detail


class Process:
    """A child process spoken to by lines; a thread reads its output and
    stamps every line with the time it arrived."""

    def __init__(self, argv, cwd, label, log, stderr):
        self.label, self.log = label, log
        self.lines = queue.Queue()
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=stderr, text=True, bufsize=1, errors="replace")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\r\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, line):
        """Writes a line; returns the time it was handed over."""
        self.log("%s> %s" % (self.label, line))
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise EngineFailure("crash", "the process ended (exit status %s)" % self.proc.poll())
        return time.monotonic()

    def read(self, deadline):
        """The next line as (arrival time, text); raises EngineFailure when
        the process ends or nothing comes before `deadline`."""
        try:
            stamp, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            raise EngineFailure("hang", "no reply in time")
        if line is None:
            self.lines.put((stamp, None))
            try:
                status = self.proc.wait(timeout=2)
            except subprocess.TimeoutExpired:
                status = "unknown"
            raise EngineFailure("crash", "the process ended (exit status %s)" % status)
        self.log("%s< %s" % (self.label, line))
        return stamp, line

    def wait_for(self, word, seconds):
        """Lines up to and including the first whose first word is `word`."""
        deadline = time.monotonic() + seconds
        seen = []
        while True:
            stamp, line = self.read(deadline)
            seen.append(line)
            if line.split()[:1] == [word]:
                return seen

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            self.proc.stdin.close()
        except (BrokenPipeError, OSError, ValueError):
            pass
        try:
            self.proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class RefereeError(Exception):
    pass


class Referee:
    """Fairy-Stockfish as the judge of moves and positions."""

    def __init__(self, argv, variant, log, stderr):
        self.variant = variant
        try:
            self.proc = Process(argv, None, "ref", log, stderr)
            self.proc.send("uci")
            options = self.proc.wait_for("uciok", 10)
            if not any(line.startswith("option name UCI_Variant ") and " var %s" % variant in line + " "
                       for line in options):
                raise RefereeError("the referee does not know the variant %s" % variant)
            self.proc.send("setoption name UCI_Variant value %s" % variant)
            self.proc.send("isready")
            self.proc.wait_for("readyok", 10)
        except (EngineFailure, OSError) as e:
            raise RefereeError("referee: %s" % e)

    def _position(self, start_fen, moves):
        self.proc.send(position_command(start_fen, moves))

    def legal_moves(self, start_fen, moves):
        try:
            self._position(start_fen, moves)
            self.proc.send("go perft 1")
            lines = self.proc.wait_for("Nodes", 30)
        except EngineFailure as e:
            raise RefereeError("referee: %s" % e)
        legal = [l.split(":")[0] for l in lines if re.match(r"^\S+: \d+$", l)]
        if int(lines[-1].split()[-1]) != len(legal):
            raise RefereeError("referee: perft count and move list disagree")
        return legal

    def position(self, start_fen, moves):
        """(FEN, legal moves, in check) of the position after `moves`."""
        legal = self.legal_moves(start_fen, moves)
        try:
            self.proc.send("d")
            self.proc.send("isready")
            lines = self.proc.wait_for("readyok", 30)
        except EngineFailure as e:
            raise RefereeError("referee: %s" % e)
        fen = [l[5:].strip() for l in lines if l.startswith("Fen: ")]
        checkers = [l[9:].strip() for l in lines if l.startswith("Checkers:")]
        if not fen or not checkers:
            raise RefereeError("referee: no Fen or Checkers line")
        return fen[0], legal, bool(checkers[0])

    def verdict(self, start_fen, moves, mover):
        """How the referee scores the game's last move, played by `mover`
        ("w" or "b"), which ended it: the result it implies, from the score
        of `go depth 3 searchmoves`."""
        try:
            self._position(start_fen, moves[:-1])
            self.proc.send("go depth 3 searchmoves %s" % moves[-1])
            lines = self.proc.wait_for("bestmove", 30)
        except EngineFailure as e:
            raise RefereeError("referee: %s" % e)
        scores = [re.search(r"\bscore (cp|mate) (-?\d+)", l) for l in lines]
        scores = [s for s in scores if s]
        if not scores:
            return None
        kind, value = scores[-1].group(1), int(scores[-1].group(2))
        if kind == "mate" and value != 0:
            return win_for(mover) if value > 0 else win_for(other(mover))
        return DRAW if kind == "cp" else None

    def close(self):
        self.proc.close()


def position_command(start_fen, moves):
    head = "position startpos" if start_fen is None else "position fen " + start_fen
    return head + (" moves " + " ".join(moves) if moves else "")


# ---- one game -----------------------------------------------------------------

class Game:
    def __init__(self, number, engine1_white, start_fen):
        self.number = number
        self.engine1_white = engine1_white
        self.start_fen = start_fen          # None: the variant's start position
        self.moves, self.sans, self.times = [], [], []
        self.result, self.reason = UNFINISHED, "not played"
        self.abnormal = None                # (engine index 0/1 or None, kind, detail)
        self.warnings = []                  # (engine index, ply, text, line)
        self.alternative = None             # suicide: the giveaway rule's result
        self.referee_result = None          # the referee's scoring of a no-move ending
        self.rule_ending = False
        self.names = ["engine 1", "engine 2"]
        self.lowest_clock = [None, None]    # the least time an engine had left after a move, ms
        self.termination = "unterminated"

    def score_for_engine1(self):
        """1, 0.5 or 0 points for engine 1; None for an unfinished game."""
        if self.result == DRAW:
            return 0.5
        if self.result in (WHITE_WINS, BLACK_WINS):
            return 1.0 if (self.result == WHITE_WINS) == self.engine1_white else 0.0
        return None


def parse_options(engine_lines):
    """{lower-case option name: (name, [combo values])} from the uci reply."""
    options = {}
    for line in engine_lines:
        m = re.match(r"^option\s+name\s+(.*?)\s+type\s+(\S+)(.*)$", line)
        if m:
            options[m.group(1).lower()] = (m.group(1), re.findall(r"\bvar\s+(\S+)", m.group(3)))
    return options


def start_engine(cfg, i, game, log, stderr):
    """Starts engine i and takes it through the handshake."""
    try:
        proc = Process(cfg.commands[i], cfg.dirs[i], "e%d" % (i + 1), log, stderr)
    except OSError as e:
        raise EngineFailure("crash", "could not start: %s" % e)
    try:
        proc.send("uci")
        lines = proc.wait_for("uciok", cfg.init_timeout)
        for line in lines:
            if line.startswith("id name "):
                game.names[i] = line[8:].strip()
        options = parse_options(lines)
        variant_option = options.get("uci_variant")
        if variant_option:
            if cfg.variant not in variant_option[1]:
                raise EngineFailure("startup", "UCI_Variant offers no %s" % cfg.variant)
            proc.send("setoption name UCI_Variant value %s" % cfg.variant)
        elif cfg.variant != "chess":
            raise EngineFailure("startup", "no UCI_Variant option")
        for opt in cfg.options[i]:
            name, _, value = opt.partition("=")
            if name.lower() not in options:
                game.warnings.append((i, 0, "setoption of an undeclared option: %s" % name, ""))
            proc.send("setoption name %s" % name + (" value %s" % value if "=" in opt else ""))
        proc.send("isready")
        proc.wait_for("readyok", cfg.init_timeout)
        proc.send("ucinewgame")
        proc.send("isready")
        proc.wait_for("readyok", cfg.init_timeout)
    except EngineFailure:
        proc.close()
        raise
    return proc


KNOWN_OUTPUT = ("info", "bestmove", "readyok", "id", "option", "uciok", "copyprotection", "registration")


def think(proc, cfg, i, game, legal, ply, deadline):
    """Reads engine i's output until its bestmove. Returns (arrival time of
    the bestmove, its tokens, the last pv seen)."""
    search = SearchOutput(legal)
    while True:
        stamp, line = proc.read(deadline)
        words = line.split()
        if not words:
            continue
        if words[0] == "bestmove":
            return stamp, words[1:], search.pv
        if words[0] == "info":
            for p in search.info(line):
                game.warnings.append((i, ply, p, line))
        elif words[0] not in KNOWN_OUTPUT:
            game.warnings.append((i, ply, "unknown output", line))


def play_game(cfg, number, start_fen):
    engine1_white = number % 2 == 1
    game = Game(number, engine1_white, start_fen)
    os.makedirs(os.path.join(cfg.out, "logs"), exist_ok=True)
    log_file = open(os.path.join(cfg.out, "logs", "%03d.log" % number), "w")
    stderr = open(os.path.join(cfg.out, "logs", "%03d.stderr" % number), "w")
    t_start = time.monotonic()

    def log(text):
        log_file.write("%9.3f %s\n" % (time.monotonic() - t_start, text))

    engines, referee = [None, None], None
    white = 0 if engine1_white else 1                       # the index of white's engine
    clocks = [Clock(cfg.tcs[0], cfg.margin_ms), Clock(cfg.tcs[1], cfg.margin_ms)]
    current = None                                         # the engine being waited for
    try:
        referee = Referee(cfg.referee, cfg.variant, lambda text: None, stderr)
        for i in (0, 1):
            current = i
            engines[i] = start_engine(cfg, i, game, log, stderr)
        current = None
        fen, legal, in_check = referee.position(start_fen, [])
        seen = collections.Counter([repetition_key(fen)])
        while True:
            ending = decide_end(cfg.variant, fen, legal, in_check, seen[repetition_key(fen)],
                                len(game.moves), cfg.max_plies)
            if ending:
                break
            side = fen_side(fen)
            i = white if side == "w" else 1 - white
            current = i
            proc, clock = engines[i], clocks[i]
            proc.send(position_command(start_fen, game.moves))
            go = go_command(clocks[white], clocks[1 - white])
            if clock.movestogo():
                go += " movestogo %d" % clock.movestogo()
            sent = proc.send(go)
            deadline = sent + max(0.0, clock.remaining) / 1000 + cfg.grace
            stamp, words, pv = think(proc, cfg, i, game, legal, len(game.moves) + 1, deadline)
            elapsed = (stamp - sent) * 1000
            left = clock.remaining - elapsed
            game.lowest_clock[i] = left if game.lowest_clock[i] is None else min(game.lowest_clock[i], left)
            if not clock.spend(elapsed):
                raise EngineFailure("time forfeit", "%.0f ms over after a move of %.0f ms" %
                                    (-clock.remaining, elapsed))
            move = words[0] if words else ""
            if move not in legal:
                raise EngineFailure("illegal move", "bestmove %s after %s" %
                                    (move or "(nothing)", position_command(start_fen, game.moves)))
            ply = len(game.moves) + 1
            if len(words) not in (1, 3) or (len(words) == 3 and words[1] != "ponder"):
                game.warnings.append((i, ply, "malformed bestmove line", "bestmove " + " ".join(words)))
            if pv and pv[0] != move:
                game.warnings.append((i, ply, "bestmove not the last pv's first move: %s, pv %s" % (move, pv[0]),
                                      "pv " + " ".join(pv)))
            if pv:
                bad = check_pv(referee, start_fen, game.moves, pv, legal)
                if bad and bad[0] > 1:     # the first move was checked with the info line
                    game.warnings.append((i, ply, "illegal pv move: %d %s" % bad,
                                          "pv " + " ".join(pv)))
            before = fen
            game.moves.append(move)
            game.times.append(elapsed)
            fen, next_legal, next_check = referee.position(start_fen, game.moves)
            if len(words) == 3 and words[1] == "ponder" and words[2] not in next_legal:
                game.warnings.append((i, ply, "illegal ponder move: %s" % words[2],
                                      "bestmove " + " ".join(words)))
            game.sans.append(san(before, move, legal, next_check, next_check and not next_legal))
            legal, in_check = next_legal, next_check
            seen[repetition_key(fen)] += 1
        current = None
        game.result, game.reason, game.alternative = ending
        game.termination = "adjudication" if ending.reason.startswith("move cap") else "normal"
        if not legal or ending.reason == "bare king wins":
            game.rule_ending = True
            if game.moves:
                game.referee_result = referee.verdict(start_fen, game.moves, other(fen_side(fen)))
    except EngineFailure as f:
        blamed_white = current == white
        game.result = BLACK_WINS if blamed_white else WHITE_WINS
        game.reason = "%s of %s" % (f.kind, game.names[current])
        game.abnormal = (current, f.kind, f.detail)
        game.termination = {"time forfeit": "time forfeit", "illegal move": "rules infraction"}.get(
            f.kind, "abandoned")
    except RefereeError as e:
        game.result, game.reason = UNFINISHED, str(e)
        game.abnormal = (None, "referee", str(e))
        game.termination = "unterminated"
    except Exception as e:      # a fault of this script: the game is lost, not the match
        log("script error: %r" % e)
        game.result, game.reason = UNFINISHED, "script error: %r" % e
        game.abnormal = (None, "script error", repr(e))
        game.termination = "unterminated"
    finally:
        for p in engines + [referee]:
            if p:
                p.close()
        log_file.close()
        stderr.close()
    return game


# ---- the report ---------------------------------------------------------------

def pgn(game, cfg, date):
    white, black = (game.names[0], game.names[1]) if game.engine1_white else (game.names[1], game.names[0])
    tags = [("Event", "UCI match"), ("Site", "uci_match.py"), ("Date", date), ("Round", str(game.number)),
            ("White", white), ("Black", black), ("Result", game.result), ("Variant", cfg.variant)]
    tcs = [tc.text() for tc in cfg.tcs]
    if tcs[0] == tcs[1]:
        tags.append(("TimeControl", tcs[0]))
    else:
        tags += [("WhiteTimeControl", tcs[0 if game.engine1_white else 1]),
                 ("BlackTimeControl", tcs[1 if game.engine1_white else 0])]
    if game.start_fen:
        tags += [("SetUp", "1"), ("FEN", game.start_fen)]
    tags += [("Termination", game.termination), ("PlyCount", str(len(game.moves)))]
    out = ['[%s "%s"]' % (k, v.replace("\\", "\\\\").replace('"', '\\"')) for k, v in tags]
    first_black = game.start_fen is not None and fen_side(game.start_fen) == "b"
    number = int(game.start_fen.split()[5]) if game.start_fen and len(game.start_fen.split()) > 5 else 1
    words = []
    for k, (text, ms) in enumerate(zip(game.sans, game.times)):
        black_move = (k % 2 == 1) != first_black
        if not black_move:
            words.append("%d." % number)
        elif k == 0:
            words.append("%d..." % number)
        words += [text, "{%.2fs}" % (ms / 1000)]
        if black_move:
            number += 1
    words += ["{%s}" % game.reason, game.result]
    lines, line = [], ""
    for w in words:
        if line and len(line) + 1 + len(w) > 79:
            lines.append(line)
            line = w
        else:
            line = (line + " " + w) if line else w
    lines.append(line)
    return "\n".join(out) + "\n\n" + "\n".join(lines) + "\n"


def summary(games, cfg):
    """The match report from engine 1's side, as text."""
    names = games[0].names if games else ["engine 1", "engine 2"]
    w = sum(1 for g in games if g.score_for_engine1() == 1.0)
    d = sum(1 for g in games if g.score_for_engine1() == 0.5)
    l = sum(1 for g in games if g.score_for_engine1() == 0.0)
    unfinished = [g for g in games if g.score_for_engine1() is None]
    tcs = [tc.text() for tc in cfg.tcs]
    out = ["Engine 1: %s (%s)" % (names[0], " ".join(cfg.commands[0])),
           "Engine 2: %s (%s)" % (names[1], " ".join(cfg.commands[1])),
           "Variant %s, %d games, time control %s" % (cfg.variant, len(games), tcs[0]) +
           ("" if tcs[0] == tcs[1] else " against %s" % tcs[1]) +
           ", margin %d ms, move cap %d plies" % (cfg.margin_ms, cfg.max_plies)]
    est = estimate(w, d, l)
    if est:
        out.append("Engine 1: +%d =%d -%d, score %.1f/%d (%.1f %%)" % (w, d, l, w + d / 2, w + d + l,
                                                                       100 * est[0]))
        out.append(elo_line(est))
    else:
        out.append("No game finished.")
    if unfinished:
        out.append("Unfinished games: %s" % ", ".join(str(g.number) for g in unfinished))
    reasons = collections.Counter(g.reason if not g.abnormal else g.abnormal[1] for g in games)
    out.append("End reasons: " + ", ".join("%s %d" % (r, n) for r, n in sorted(reasons.items())))
    abnormal = [g for g in games if g.abnormal]
    out.append("Abnormal endings: %d" % len(abnormal))
    for g in abnormal:
        who, kind, detail = g.abnormal
        out.append("  game %d: %s, %s: %s" % (g.number, "referee/script" if who is None else
                                              "engine %d (%s)" % (who + 1, g.names[who]), kind, detail))
    for i in (0, 1):
        blamed = [g.number for g in abnormal if g.abnormal[0] == i]
        out.append("  engine %d: %d%s" % (i + 1, len(blamed), (" (games %s)" % ", ".join(map(str, blamed)))
                                          if blamed else ""))
    for i in (0, 1):
        lows = [(g.lowest_clock[i], g.number) for g in games if g.lowest_clock[i] is not None]
        if lows:
            out.append("Engine %d's lowest clock after a move: %.0f ms (game %d)" % ((i + 1,) + min(lows)))
    rule = [g for g in games if g.rule_ending]
    if rule:
        differ = [g for g in rule if g.referee_result not in (None, g.result)]
        out.append("Ended by the variant's no-move or bare-king rule: %d game(s); the referee scores "
                   "%d of them otherwise%s" % (len(rule), len(differ), "".join(
                       " (game %d: %s here, %s by the referee)" % (g.number, g.result, g.referee_result)
                       for g in differ)))
        alt = [g for g in rule if g.alternative]
        if alt:
            changed = [g for g in alt if g.alternative != g.result]
            stalemates = sum(1 for g in alt if "no pieces" not in g.reason)
            out.append("Suicide games ended without a legal move: %d (%d of them with pieces left, the "
                       "others with none); scored by the rule that the side without a move always wins, "
                       "%d would change%s" % (len(alt), stalemates, len(changed), "".join(
                           " (game %d: %s instead of %s)" % (g.number, g.alternative, g.result)
                           for g in changed)))
    for i in (0, 1):
        warnings = [(g.number,) + wn[1:] for g in games for wn in g.warnings if wn[0] == i]
        kinds = collections.Counter(wn[2].split(": ")[0] for wn in warnings)
        out.append("Protocol warnings of engine %d: %d%s" % (i + 1, len(warnings), "".join(
            "; %s %d" % kv for kv in sorted(kinds.items()))))
        for number, ply, text, line in warnings[:cfg.list_warnings]:
            out.append("  game %d ply %d: %s%s" % (number, ply, text, (": " + line) if line else ""))
        if len(warnings) > cfg.list_warnings:
            out.append("  ... %d more" % (len(warnings) - cfg.list_warnings))
    return "\n".join(out) + "\n"


def read_fens(path):
    with open(path) as f:
        return [l.strip() for l in f if l.strip() and not l.startswith("#")]


def parse_args(argv):
    ap = argparse.ArgumentParser(description="Plays a match between two UCI engines.")
    ap.add_argument("-j", type=int, default=1, help="games at a time")
    ap.add_argument("-o", dest="out", help="output folder")
    ap.add_argument("--tc2", nargs=2, metavar=("BASE", "INC"), help="engine 2's time control")
    ap.add_argument("--opt1", action="append", default=[], metavar="NAME=VALUE")
    ap.add_argument("--opt2", action="append", default=[], metavar="NAME=VALUE")
    ap.add_argument("--dir1")
    ap.add_argument("--dir2")
    ap.add_argument("--margin", type=int, default=0, metavar="MS", help="lag allowed below zero")
    ap.add_argument("--grace", type=float, default=10.0, metavar="S",
                    help="seconds past the clock before an engine counts as hung")
    ap.add_argument("--init-timeout", type=float, default=30.0, metavar="S")
    ap.add_argument("--max-plies", type=int, default=400)
    ap.add_argument("--fens", metavar="FILE", help="start positions, one FEN a line, each for two games")
    ap.add_argument("--referee", default="/usr/games/fairy-stockfish")
    ap.add_argument("--list-warnings", type=int, default=20, metavar="N", help="warnings listed per engine")
    ap.add_argument("engine1")
    ap.add_argument("engine2")
    ap.add_argument("variant", choices=VARIANTS)
    ap.add_argument("games", type=int)
    ap.add_argument("base")
    ap.add_argument("inc")
    cfg = ap.parse_args(argv)
    try:
        tc = parse_time_control(cfg.base, cfg.inc)
        cfg.tcs = [tc, parse_time_control(*cfg.tc2) if cfg.tc2 else tc]
    except ValueError as e:
        ap.error("bad time control: %s" % e)
    if cfg.games < 1 or cfg.j < 1:
        ap.error("GAMES and -j must be positive")
    cfg.commands = [shlex.split(cfg.engine1), shlex.split(cfg.engine2)]
    cfg.options = [cfg.opt1, cfg.opt2]
    cfg.dirs = [cfg.dir1, cfg.dir2]
    cfg.margin_ms = cfg.margin
    cfg.referee = shlex.split(cfg.referee)
    cfg.out = cfg.out or "uci-match-" + datetime.datetime.now().strftime("%Y%m%d-%H%M%S")
    cfg.fen_list = read_fens(cfg.fens) if cfg.fens else []
    return cfg


def main(argv):
    cfg = parse_args(argv)
    os.makedirs(cfg.out, exist_ok=True)
    date = datetime.date.today().strftime("%Y.%m.%d")

    def start_of(n):
        return cfg.fen_list[((n - 1) // 2) % len(cfg.fen_list)] if cfg.fen_list else None

    with concurrent.futures.ThreadPoolExecutor(max_workers=cfg.j) as pool:
        futures = [pool.submit(play_game, cfg, n, start_of(n)) for n in range(1, cfg.games + 1)]
        games = []
        for f in futures:
            games.append(f.result())
            g = games[-1]
            print("game %d: %s %s (%s)" % (g.number, g.result, g.reason, "engine 1 white" if g.engine1_white
                                          else "engine 1 black"), flush=True)
    with open(os.path.join(cfg.out, "games.pgn"), "w") as f:
        f.write("\n".join(pgn(g, cfg, date) for g in games))
    text = summary(games, cfg)
    with open(os.path.join(cfg.out, "summary.txt"), "w") as f:
        f.write(text)
    print(text, end="")
    return 1 if any(g.abnormal for g in games) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
