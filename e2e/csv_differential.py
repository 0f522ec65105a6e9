#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Differential test of the CSV reading: records of random fields written by Python's csv
module are read by Kavrile7 in mode V under KAV_CSV, and its output, read again by the csv
module, must give the same fields, under every delimiter code and both code pages.

    csv_differential.py COMMAND [SEED [ROUNDS]]

COMMAND starts Kavrile7 in a shell (it may be several quoted words: a launcher and the
program); the files are made in the current directory. Line ends inside a field go out as
CR LF, as every line end of the output, and a data file's CR LF reads as LF: fields are
compared with their CR LF pairs as LF. Prints each difference and exits 1 on the first
failing round; exits 0 when every round holds.
"""

import csv
import io
import os
import random
import subprocess
import sys

# Delimiter codes of the heading file and the delimiter each stands for; other codes are
# the character itself. The ideographic comma is a delimiter of three bytes under UTF-8.
CODES = [("t", "\t"), ("s", " "), ("c", ","), ("q", ","), ("|", "|"), (";", ";"),
         (":", ":"), ("\u3001", "\u3001")]

# Pieces of the fields: letters, spaces, the structure's characters, line ends, and text
# of both code pages, with characters whose second byte in code page 932 is 5C or 7C.
PIECES = ["a", "Z", "7", " ", "  ", ",", "\"", "\"\"", "\n", "\r\n", "\t", "|", ";", ":",
          "\u5c71\u7530", "\u3042", "\u30bd", "\u8868", "\u80fd", "\u30dd", "\u30ab\u30ca",
          "\uff76", "\u3000", "\u3001", "-"]
UTF8_ONLY = ["\u00e9", "\ud55c\uae00", "\U0001f363", "\U00020bb7"]


def random_field(rnd, code_page):
    pieces = PIECES + (UTF8_ONLY if code_page == 65001 else [])
    return "".join(rnd.choice(pieces) for _ in range(rnd.randrange(0, 8)))


def normal(field):
    return field.replace("\r\n", "\n")


def one_round(command, rnd, round_number):
    code_page = rnd.choice([65001, 932])
    code, delimiter = rnd.choice(CODES if code_page == 65001 else CODES[:-1])
    header = rnd.random() < 0.5
    columns = rnd.randrange(1, 5)
    encoding = "utf-8" if code_page == 65001 else "cp932"
    rows = [[random_field(rnd, code_page) for _ in range(columns)]
            for _ in range(rnd.randrange(1, 12))]
    names = ["F%d" % (k + 1) for k in range(columns)]

    buffer = io.StringIO()
    writer = csv.writer(buffer, delimiter=delimiter, lineterminator="\r\n")
    if header:
        writer.writerow(names)
    writer.writerows(rows)
    data = buffer.getvalue()
    if rnd.random() < 0.3:
        data = data[:-2]  # the last line without its line end
    mark = code_page == 65001 and rnd.random() < 0.5
    with open("data.csv", "wb") as f:
        f.write((b"\xef\xbb\xbf" if mark else b"") + data.encode(encoding))
    with open("heading.txt", "wb") as f:
        f.write(("T\t30\t%s\tN\n" % code).encode(encoding))
    with open("format.txt", "wb") as f:
        for k, name in enumerate(names):
            f.write(("%s\tC\t4\t%d\n" % (name, k + 1)).encode(encoding))

    env = dict(os.environ, KAV_CODEPAGE=str(code_page), KAV_CSV="header" if header else "1")
    result = subprocess.run(command + " heading.txt format.txt data.csv V", shell=True,
                            env=env, stdout=subprocess.PIPE)
    what = "round %d: code page %d, delimiter code %r, %d columns, header %s" % (
        round_number, code_page, code, columns, header)
    if result.returncode != 0:
        print("%s: exit status %d" % (what, result.returncode))
        return False
    text = result.stdout.decode(encoding)
    read = [[normal(f) for f in row]
            for row in csv.reader(io.StringIO(text, newline=""), delimiter=delimiter)]
    expected = [[normal(f) for f in row] for row in rows]
    if read != expected:
        print("%s:\n  data   %r\n  output %r\n  read   %r\n  wanted %r" % (
            what, data, text, read, expected))
        return False
    return True


def main():
    command = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    rnd = random.Random(seed)
    for n in range(rounds):
        if not one_round(command, rnd, n):
            return 1
    print("%d rounds: the same fields" % rounds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
