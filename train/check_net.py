#!/usr/bin/python3
"""Prints the evaluation the engine must give for the first records of a
record file, computed with the engine's integer arithmetic from a network
file: one line a record, "<FEN> <side-to-move cp>".

usage: /usr/bin/python3 train/check_net.py NET RECORDS [N]   (N: 8 by default)

Needs numpy only. The network file's checksum and header are checked first;
records of another variant than the network's are still evaluated (the
engine would not use the network for them).
"""

import importlib.util
import os
import sys


def load_trainer():
    """train.py of this folder as a module (by its path: run from the
    repository root, "train" would be this folder as a package)."""
    name = "tarvo_train"
    if name not in sys.modules:
        spec = importlib.util.spec_from_file_location(name, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                         "train.py"))
        module = importlib.util.module_from_spec(spec)
        sys.modules[name] = module
        spec.loader.exec_module(module)
    return sys.modules[name]


train = load_trainer()  # records, features and the file format


def check_lines(net_path, records_path, count=8):
    with open(net_path, "rb") as f:
        net = train.parse_network(f.read())
    records, _ = train.read_records(records_path)
    records = records[:count]
    if len(records) == 0:
        return []
    us, them = train.stm_features(records)
    cps = train.integer_evaluation(net, us, them)
    return [f"{train.fen_of(r)} {int(cp)}" for r, cp in zip(records, cps)]


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: check_net.py NET RECORDS [N]", file=sys.stderr)
        return 2
    try:
        count = int(argv[2]) if len(argv) == 3 else 8
        if count < 0:
            raise ValueError("N must not be negative")
        lines = check_lines(argv[0], argv[1], count)
    except (OSError, ValueError) as e:
        print(f"check_net: {e}", file=sys.stderr)
        return 1
    for line in lines:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
