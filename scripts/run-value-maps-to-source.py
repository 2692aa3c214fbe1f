#!/usr/bin/env python3
"""Turns the published run/value tables of the intro codec (one line per
symbol) into the 321-byte descriptions that Source/Video/IntroTables.h holds.
Usage: run-value-maps-to-source.py Tests/Video/Data/intro-run-value-maps.txt"""
import sys


def read_maps(path):
    maps = []
    for line in open(path, encoding="ascii"):
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        if fields[0] == "map":
            maps.append({})
            continue
        maps[-1][int(fields[0])] = fields[1] if len(fields) == 2 else (int(fields[1]), int(fields[2]))
    return maps


def describe(symbols):
    largest = [0] * 65
    for entry in symbols.values():
        if isinstance(entry, tuple):
            largest[entry[0] - 1] = max(largest[entry[0] - 1], abs(entry[1]))
    entries = {}
    for run in range(1, 66):
        for value in list(range(-largest[run - 1], 0)) + list(range(1, largest[run - 1] + 1)):
            if len(entries) < 254:
                entries[(run, value)] = len(entries) + 2
    listed = [0 if symbols[s] == "eob" else 1 if symbols[s] == "esc" else entries[symbols[s]] for s in range(256)]
    return largest + listed


def main():
    for index, symbols in enumerate(read_maps(sys.argv[1])):
        description = describe(symbols)
        print(f"    {{ // map {index}")
        for start in range(0, len(description), 16):
            print("        " + " ".join(f"{b}," for b in description[start:start + 16]))
        print("    },")


main()
