#!/usr/bin/env python3
"""Prints the English keys of the translation table, one per line, escaped as in the table asset.

Usage: extract_keys.py <design-document.md>

The document lists the keys as bullet lines of quoted text after a line that begins with
"All <N> English keys"; the list ends at the first line that is not a bullet. A line break
inside a key is written \\n there, as it is in the asset.
"""
import re
import sys


def extract(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    keys, inside, expected = [], False, None
    for line in lines:
        if not inside:
            m = re.match(r"All (\d+) English keys", line)
            if m:
                inside, expected = True, int(m.group(1))
            continue
        if not line.strip():
            if keys:
                break
            continue
        if not line.startswith('- "') or not line.endswith('"'):
            break
        keys.append(line[3:-1])
    return keys, expected


def main():
    keys, expected = extract(sys.argv[1])
    if expected is not None and len(keys) != expected:
        sys.exit(f"extract_keys: found {len(keys)} keys, the document says {expected}")
    for k in keys:
        print(k)


if __name__ == "__main__":
    main()
