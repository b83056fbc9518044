#!/usr/bin/python3
"""Helpers of ladder.sh and selfmatch.sh.

usage: report.py table OUTDIR [FIRST_COLUMN]
                                  final table of the match folders in OUTDIR
       report.py openings PGN FIRST COUNT OUTFILE
                                  writes COUNT games of PGN, from game FIRST
                                  (0-based, wrapping round), to OUTFILE

OUTDIR holds one folder per pairing (its name is the table's label), each
with run-NN folders written by xmatch.sh (summary.txt) plus xmatch.log, the
output of the run.  Engine 1 of every run is the engine under test, so W/L/D
and the Elo difference are its own.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import elo  # noqa: E402

SUMMARY = re.compile(r"games=(\d+)/(\d+) .*?\+(\d+) -(\d+) =(\d+) "
                     r"abnormal=(\d+)\(e1:(\d+),e2:(\d+)\)")


def read(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read()
    except OSError:
        return ""


def parse_run(run_dir):
    """dict of counts and a list of problems for one xmatch run folder."""
    planned = read(os.path.join(run_dir, "planned")).strip()
    r = {"played": 0, "planned": int(planned) if planned.isdigit() else 0,
         "w": 0, "l": 0, "d": 0, "abn": 0, "abn1": 0, "abn2": 0, "problems": []}
    name = os.path.basename(run_dir)
    line = read(os.path.join(run_dir, "summary.txt")).strip()
    m = SUMMARY.search(line)
    if not m:
        log = read(os.path.join(run_dir, "xmatch.log")).strip().splitlines()
        r["problems"].append("%s: no result (%s)" % (name, log[-1] if log else "did not run"))
        return r
    played, planned, w, l, d, abn, a1, a2 = (int(x) for x in m.groups())
    r.update(played=played, planned=planned, w=w, l=l, d=d, abn=abn, abn1=a1, abn2=a2)
    details = re.search(r"\[(g\d+ [^\]]*)\]", line)
    if details:
        r["problems"].append("%s: %s" % (name, details.group(1)))
    for rx in (r"guard\{[^}]*\}", r"xboard-score=\S+", r"xboard-errors\{[^}]*\}",
               r"TIMEOUT\(\d+s\)", r"xboard-exit=\S+"):
        for x in re.findall(rx, line):
            r["problems"].append("%s: %s" % (name, x))
    if played < planned:
        r["problems"].append("%s: only %d of %d games in the PGN" % (name, played, planned))
    return r


def table(out_dir, first_column="opponent"):
    rows, problems = [], []
    labels = sorted(e for e in os.listdir(out_dir)
                    if os.path.isdir(os.path.join(out_dir, e)))
    order_file = read(os.path.join(out_dir, "order")).split()
    labels.sort(key=lambda x: order_file.index(x) if x in order_file else len(order_file))
    for label in labels:
        runs = sorted(e for e in os.listdir(os.path.join(out_dir, label))
                      if e.startswith("run-"))
        if not runs:
            continue
        tot = dict(played=0, planned=0, w=0, l=0, d=0, abn=0, abn1=0, abn2=0)
        for run in runs:
            r = parse_run(os.path.join(out_dir, label, run))
            for k in tot:
                tot[k] += r[k]
            problems += ["%s/%s" % (label, p) for p in r["problems"]]
        rows.append((label, tot))
    head = (first_column, "games", "+W -L =D", "score", "Elo (95 %)", "abnormal")
    lines = []
    for label, t in rows:
        n = t["w"] + t["l"] + t["d"]
        sc = "%.1f %%" % (100.0 * elo.score(t["w"], t["l"], t["d"])) if n else "n/a"
        lines.append((label, "%d/%d" % (t["played"], t["planned"]),
                      "+%d -%d =%d" % (t["w"], t["l"], t["d"]), sc,
                      elo.fmt_elo(t["w"], t["l"], t["d"]),
                      "%d (tested %d, other %d)" % (t["abn"], t["abn1"], t["abn2"])))
    widths = [max(len(x[i]) for x in [head] + lines) for i in range(len(head))]
    out = ["  ".join(c.ljust(wd) for c, wd in zip(row, widths)).rstrip()
           for row in [head] + lines]
    out.insert(1, "  ".join("-" * wd for wd in widths))
    if problems:
        out.append("")
        out.append("abnormal endings and run problems:")
        out += ["  " + p for p in problems]
    return "\n".join(out)


def openings(pgn, first, count, outfile):
    text = read(pgn)
    games = [g.strip() for g in re.split(r"\n\s*\n(?=\[)", text) if g.strip()]
    if not games:
        sys.exit("report.py: no games in %s" % pgn)
    with open(outfile, "w") as f:
        for i in range(count):
            f.write(games[(first + i) % len(games)] + "\n\n")


def main(argv):
    if len(argv) in (3, 4) and argv[1] == "table":
        print(table(*argv[2:]))
        return 0
    if len(argv) == 6 and argv[1] == "openings":
        openings(argv[2], int(argv[3]), int(argv[4]), argv[5])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
