#!/usr/bin/env python3
"""Prints the English texts that a design document gives together with their Traditional
Chinese twin, as TAB-separated lines in the translation asset's escaping.

Usage: extract_twins.py <design-document.md> [...]

Twins appear as table rows whose last two cells are quoted texts, the second containing CJK
characters, and as a quoted English paragraph followed by a "Traditional Chinese:" paragraph.
"""
import re
import sys

CJK = re.compile(r"[\u4e00-\u9fff]")
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def split_cells(row):
    """Splits a table row on the bars that are outside quoted texts (a row may list several
    texts per cell, and a text may contain a bar)."""
    cells, current, quoted = [], [], False
    for ch in row.strip().strip("|"):
        if ch == '"':
            quoted = not quoted
        if ch == "|" and not quoted:
            cells.append("".join(current).strip())
            current = []
        else:
            current.append(ch)
    cells.append("".join(current).strip())
    return cells


def twins(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    found = []
    for i, line in enumerate(lines):
        if line.startswith("|"):
            cells = split_cells(line)
            if len(cells) >= 2 and CJK.search(cells[-1]) and not CJK.search(cells[-2]):
                english = QUOTED.findall(cells[-2])
                chinese = QUOTED.findall(cells[-1])
                if english and len(english) == len(chinese):
                    found.extend(zip(english, chinese))
        elif line.strip() == "Traditional Chinese:" and i >= 2:
            english = next((l for l in reversed(lines[:i]) if l.startswith('"')), None)
            chinese = next((l for l in lines[i + 1:] if l.startswith('"')), None)
            if english and chinese:
                found.append((english.strip().strip('"'), chinese.strip().strip('"')))
    return found


def main():
    seen = set()
    for path in sys.argv[1:]:
        for en, zh in twins(path):
            if en not in seen:
                seen.add(en)
                print(f"{en}\t{zh}")


if __name__ == "__main__":
    main()
