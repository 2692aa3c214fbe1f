#!/usr/bin/env python3
"""Reads JSON written by the tools with Python's own parser, strictly.

  json_check.py equal FILE EXPECTED   exit 0 when both documents are equal
                                      (member order and repeated keys count)
  json_check.py redump FILE OUT ...   write each FILE again, compact, to its OUT

Strict means: the file must be UTF-8, and NaN, Infinity and -Infinity
(which Python accepts by default) are refused, as JSON has no such values.
"""
import json
import sys


def refuse_constant(name):
    raise ValueError(f"not JSON: {name}")


def load(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", errors="strict")
    return json.loads(text, object_pairs_hook=lambda pairs: ("object", pairs),
                      parse_constant=refuse_constant)


def dump(value):
    if isinstance(value, tuple):
        return "{" + ",".join(json.dumps(k, ensure_ascii=False) + ":" + dump(v) for k, v in value[1]) + "}"
    if isinstance(value, list):
        return "[" + ",".join(dump(v) for v in value) + "]"
    return json.dumps(value, ensure_ascii=False)


def main():
    mode, paths = sys.argv[1], sys.argv[2:]
    if mode == "equal":
        if load(paths[0]) != load(paths[1]):
            print(f"{paths[0]}: differs from {paths[1]}", file=sys.stderr)
            return 1
        return 0
    for path, out in zip(paths[0::2], paths[1::2]):
        with open(out, "wb") as f:
            f.write(dump(load(path)).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
