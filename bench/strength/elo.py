#!/usr/bin/python3
"""Elo difference and its 95 % error bar from wins, losses and draws.

usage: elo.py W L D        prints "ELO +-ERR" (ERR is the half width of the
                           95 % interval, "inf" when the score is 0 % or 100 %)

The score s = (W + D/2) / N maps to an Elo difference through the logistic
curve, -400 log10(1/s - 1).  The error bar treats each game as a draw from a
trinomial distribution (1, 1/2, 0) with the observed frequencies: the standard
error of the mean score is sqrt(var / N), the 95 % interval of the score is
s +- 1.96 se, and both ends are mapped through the same curve.
"""
import math
import sys

Z95 = 1.959963984540054


def score(w, l, d):
    n = w + l + d
    return (w + d / 2.0) / n if n else float("nan")


def logistic_elo(s):
    """Elo difference for an expected score s in [0, 1]."""
    if s <= 0.0:
        return -math.inf
    if s >= 1.0:
        return math.inf
    return -400.0 * math.log10(1.0 / s - 1.0)


def elo(w, l, d):
    """(elo, lower, upper) of the 95 % interval; None values when no games."""
    n = w + l + d
    if n == 0:
        return None, None, None
    s = score(w, l, d)
    var = (w * (1.0 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n
    se = math.sqrt(var / n)
    return (logistic_elo(s),
            logistic_elo(max(0.0, s - Z95 * se)),
            logistic_elo(min(1.0, s + Z95 * se)))


def error_bar(w, l, d):
    """Half width of the 95 % interval in Elo (inf at 0 % or 100 %)."""
    e, lo, hi = elo(w, l, d)
    if e is None:
        return None
    if math.isinf(lo) or math.isinf(hi):
        return math.inf
    return (hi - lo) / 2.0


def fmt_elo(w, l, d):
    """'+123.4 +-56.7' for a table; 'n/a' with no games."""
    e = elo(w, l, d)[0]
    if e is None:
        return "n/a"
    err = error_bar(w, l, d)
    es = ("+inf" if e > 0 else "-inf") if math.isinf(e) else "%+.1f" % (e + 0.0)
    return "%s +-%s" % (es, "inf" if math.isinf(err) else "%.1f" % err)


def main(argv):
    if len(argv) != 4 or not all(a.isdigit() for a in argv[1:]):
        sys.stderr.write(__doc__)
        return 2
    print(fmt_elo(*(int(a) for a in argv[1:])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
