#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Differential test of the clusters under UTF-8 against Python's regex module (its \\X,
a reading of UAX #29) and wcwidth 0.7 (its width(), the cells that terminals measuring by
clusters give a text).

    cluster_differential.py PROBE COMMAND [SEED [ROUNDS]]

PROBE is cluster_probe (the clusters and cells that text/ gives a line); COMMAND starts
Kavrile7 in a shell (it may be several quoted words: a launcher and the program); the
files are made in the current directory. Each round:

1. random strings of characters of the classes that the cluster rules read (marks,
   joiners, regional indicators, prepended and spacing marks, conjoining jamo,
   pictographs, Indic consonants and viramas): the probe's clusters are those of \\X;
2. random strings of whole clusters of every kind (emoji joined by ZWJ, flags, skin tones,
   keycaps, VS16 and VS15, jamo, conjuncts, marks): the same clusters, and the probe's
   cells by clusters are wcwidth.width()'s, ambiguous characters wide and narrow;
3. a data file of random records of such clusters in columns of random widths, listed
   by Kavrile7 in mode P or N under every width setting (ambiguous characters wide and
   narrow, KAV_CLUSTER_WIDTH unset and 1): no sub-line of a cell ends inside a cluster
   by \\X unless the cluster is wider than its column, and under KAV_CLUSTER_WIDTH=1
   every rule and row of every page is as wide as the table by wcwidth.width().

The characters are those whose classes and widths the Unicode 15.0 tables of the programs
and the newer ones of the modules agree on; where the two readings differ (see the README,
"Terminals that measure by clusters") nothing is drawn. Prints each difference and exits
1 on the first failing round; exits 0 when every round holds, 77 when the modules are
missing.
"""

import os
import random
import subprocess
import sys

try:
    import regex
    import wcwidth
except ImportError as missing:
    print("skipped: %s (the python3 on PATH needs the regex and wcwidth modules)" % missing)
    sys.exit(77)

# Characters by class, for the strings of part 1. INDIC ones go only into strings without
# the Extend characters of combining class 0 (VS15, VS16, the keycap mark, the skin
# tones), which Unicode 16 made part of conjuncts.
CLASSES = {
    "other": ["a", "1", "#", " ", "\u3042", "\u6f22", "\u00e9"],
    "control": ["\r", "\n", "\t"],
    "marks": ["\u0301", "\u0308", "\u0323"],
    "joiner": ["\u200d"],
    "regional": ["\U0001f1ef", "\U0001f1f5", "\U0001f1fa"],
    "prepend": ["\u0600", "\u0d4e"],
    "spacing": ["\u093f", "\u0903"],
    "jamo": ["\u1100", "\u1161", "\u11a8", "\uac00", "\uac01"],
    "pictographs": ["\U0001f468", "\U0001f469", "\u2764", "\u263a", "\u00a9"],
}
ZERO_CLASS_EXTEND = ["\ufe0f", "\ufe0e", "\u20e3", "\U0001f3fd"]
INDIC = ["\u0915", "\u0937", "\u0924", "\u094d", "\u093c", "\u0995", "\u09cd", "\u0b95",
         "\u0bcd"]

PEOPLE = ["\U0001f468", "\U0001f469", "\U0001f467", "\U0001f466"]
TONES = ["\U0001f3fb", "\U0001f3fd", "\U0001f3ff"]


def random_class_string(rnd):
    pool = [c for chars in CLASSES.values() for c in chars]
    pool += INDIC if rnd.random() < 0.5 else ZERO_CLASS_EXTEND
    return "".join(rnd.choice(pool) for _ in range(rnd.randrange(1, 14)))


def cluster(rnd):
    """One whole cluster of a kind that the programs and the modules read alike."""
    kind = rnd.randrange(16)
    if kind == 0:
        people = [rnd.choice(PEOPLE) + (rnd.choice(TONES) if rnd.random() < 0.3 else "")
                  for _ in range(rnd.randrange(2, 4))]
        return "\u200d".join(people)
    if kind == 1:
        return chr(0x1F1E6 + rnd.randrange(26)) + chr(0x1F1E6 + rnd.randrange(26))
    if kind == 2:
        return rnd.choice(["\U0001f44d", "\U0001f44b", "\U0001f469"]) + rnd.choice(TONES)
    if kind == 3:
        return rnd.choice("0123456789#*") + "\ufe0f\u20e3"
    if kind == 4:
        return rnd.choice(["\u263a", "\u2764", "\u2708", "\u270c"]) + "\ufe0f"
    if kind == 5:
        return rnd.choice(["\u231a\ufe0e", "\u263a\ufe0e", "\u2764\ufe0e"])
    if kind == 6:
        return "\u1112\u119e" + rnd.choice(["", "\u11ab"])
    if kind == 7:
        return rnd.choice(["\u0915\u094d\u0937", "\u0915\u094d\u200d\u0937", "\u0924\u094d\u0930",
                           "\u0995\u09cd\u09b7"])
    if kind == 8:
        return rnd.choice(["\u0915\u093f", "\u0915\u093c", "\u0915"])
    if kind == 9:
        return rnd.choice("aeo") + rnd.choice(["\u0301", "\u0308", "\u0301\u0323"])
    if kind == 10:
        return "\uff76\uff9e"
    if kind == 11:
        return rnd.choice(["\u3042", "\u6f22", "\uac00", "\U00020bb7"])
    if kind == 12:
        return rnd.choice(["\U0001f363", "\u2615"])
    if kind == 13:
        return rnd.choice(["\u00e9", "\u03b1", "\u00b1"])
    return rnd.choice("abcxyz0123456789")


def cluster_string(rnd, count):
    return "".join(cluster(rnd) for _ in range(count))


def probe(probe_command, lines):
    """The probe's clusters (as lists of strings) and cells of each line."""
    data = "".join(line + "\n" for line in lines).encode("utf-8")
    result = subprocess.run(probe_command, shell=True, input=data, stdout=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError("the probe failed: status %d" % result.returncode)
    out = []
    for line, answer in zip(lines, result.stdout.decode("ascii").splitlines()):
        sizes, cells = answer.split(";")
        raw = line.encode("utf-8")
        clusters, at = [], 0
        for size in sizes.split():
            clusters.append(raw[at:at + int(size)].decode("utf-8"))
            at += int(size)
        out.append((clusters, [int(c) for c in cells.split()]))
    return out


def check_strings(probe_command, rnd, what):
    lines = [random_class_string(rnd).replace("\n", "").replace("\r", "") for _ in range(40)]
    wholes = [cluster_string(rnd, rnd.randrange(1, 8)) for _ in range(40)]
    ok = True
    answers = probe(probe_command, lines + wholes)
    for line, (clusters, _) in zip(lines + wholes, answers):
        expected = regex.findall(r"\X", line)
        if clusters != expected:
            print("%s: clusters of %r: %r, \\X %r" % (what, line, clusters, expected))
            ok = False
    for line, (_, cells) in zip(wholes, answers[len(lines):]):
        for narrow, ours in ((False, cells[1]), (True, cells[3])):
            theirs = wcwidth.width(line, ambiguous_width=1 if narrow else 2)
            if ours != theirs:
                print("%s: cells of %r%s: %d, wcwidth %d" % (
                    what, line, " (narrow)" if narrow else "", ours, theirs))
                ok = False
    return ok


def table_rows(text):
    """The records of a listing, each a list of its rows, and every line of its tables."""
    records, table_lines, record, header_next = [], [], None, False
    for line in text.split("\r\n"):
        line = line.lstrip("\f")
        if not line or line[0] not in "\u250c\u251c\u251d\u2502\u2514":
            continue
        table_lines.append(line)
        if line[0] == "\u250c":
            header_next = True
        elif line[0] == "\u2502":
            if header_next:
                header_next = False
            else:
                record = record if record is not None else []
                record.append(line)
        elif record is not None:
            records.append(record)
            record = None
    return records, table_lines


def cells_of_row(row, columns, narrow):
    pieces = row.split("\u2502")[1:columns + 1]
    return [(p[1:] if narrow else p).rstrip(" ") for p in pieces]


def check_listing(command, probe_command, rnd, what):
    columns = rnd.randrange(1, 4)
    widths = [2 * rnd.randrange(1, 9) for _ in range(columns)]
    records = [[cluster_string(rnd, rnd.randrange(1 if c == 0 else 0, 9)) for c in range(columns)]
               for _ in range(25)]
    with open("heading.txt", "wb") as f:
        f.write(("T\t%d\tt\tN\n" % rnd.randrange(8, 40)).encode("utf-8"))
    with open("format.txt", "wb") as f:
        for k, width in enumerate(widths):
            f.write(("F%d\tC\t%d\t%d\n" % (k + 1, width, k + 1)).encode("utf-8"))
    with open("data.txt", "wb") as f:
        f.write("".join("\t".join(r) + "\n" for r in records).encode("utf-8"))
    fields = sorted({c for r in records for f in r for c in regex.findall(r"\X", f)})
    cells_of = dict(zip(fields, (cells for _, cells in probe(probe_command, fields))))
    table_cells = 2 * (columns + 1) + sum(widths)
    ok = True
    for narrow in (False, True):
        for by_clusters in (False, True):
            mode = rnd.choice("PN")
            env = dict(os.environ, KAV_CODEPAGE="65001")
            env.pop("KAV_AMBIGUOUS_WIDTH", None)
            env.pop("KAV_CLUSTER_WIDTH", None)
            if narrow:
                env["KAV_AMBIGUOUS_WIDTH"] = "1"
            if by_clusters:
                env["KAV_CLUSTER_WIDTH"] = "1"
            setting = "%s, %s, mode %s, widths %s" % (
                "narrow" if narrow else "wide", "by clusters" if by_clusters else "added up",
                mode, widths)
            result = subprocess.run(command + " heading.txt format.txt data.txt " + mode,
                                    shell=True, env=env, stdout=subprocess.PIPE)
            if result.returncode != 0:
                print("%s (%s): exit status %d" % (what, setting, result.returncode))
                return False
            listed, lines = table_rows(result.stdout.decode("utf-8"))
            if len(listed) != len(records):
                print("%s (%s): %d records listed of %d" % (what, setting, len(listed),
                                                            len(records)))
                return False
            index = 2 * int(narrow) + int(by_clusters)
            for record, rows in zip(records, listed):
                pieces = [cells_of_row(row, columns, narrow) for row in rows]
                for c in range(columns):
                    text = "".join(p[c] for p in pieces)
                    if text != record[c]:
                        print("%s (%s): column %d shows %r for %r" % (
                            what, setting, c + 1, text, record[c]))
                        ok = False
                        continue
                    # Every end of a sub-line inside the text must be a boundary of \X, or
                    # fall inside a cluster wider than the column.
                    starts, at = {}, 0
                    for piece in regex.findall(r"\X", text):
                        for k in range(len(piece)):
                            starts[at + k] = (k == 0, piece)
                        at += len(piece)
                    end = 0
                    for p in pieces[:-1]:
                        end += len(p[c])
                        if end >= len(text) or end == 0:
                            continue
                        boundary, piece = starts[end]
                        if not boundary and cells_of[piece][index] <= widths[c]:
                            print("%s (%s): a sub-line of column %d ends inside %r: %r" % (
                                what, setting, c + 1, piece, [q[c] for q in pieces]))
                            ok = False
            if by_clusters:
                for line in lines:
                    cells = wcwidth.width(line, ambiguous_width=1 if narrow else 2)
                    if cells != table_cells:
                        print("%s (%s): %r is %d cells by wcwidth, the table %d" % (
                            what, setting, line, cells, table_cells))
                        ok = False
    return ok


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    probe_command, command = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 29
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    rnd = random.Random(seed)
    for round_number in range(rounds):
        what = "round %d" % round_number
        if not check_strings(probe_command, rnd, what):
            return 1
        if not check_listing(command, probe_command, rnd, what):
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
