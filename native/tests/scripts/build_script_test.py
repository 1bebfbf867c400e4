#!/usr/bin/env python3
"""scripts/build.sh on a one-file project: building a tree again keeps it (and what it built),
and only a tree configured with another compiler is configured afresh.

Usage: build_script_test.py --script <scripts/build.sh> --work <empty folder to use>
"""

import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(build_script_probe C CXX)
add_custom_target(probe ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built)
"""


def build(root: Path) -> str:
    env = dict(os.environ, QV_JOBS="1")
    done = subprocess.run([str(root / "scripts" / "build.sh"), "release"], env=env, capture_output=True, text=True,
                          timeout=240)
    if done.returncode != 0:
        sys.exit(f"build.sh failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout + done.stderr


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    root = Path(args.work)
    shutil.rmtree(root, ignore_errors=True)
    (root / "scripts").mkdir(parents=True)
    shutil.copy(args.script, root / "scripts" / "build.sh")
    (root / "CMakeLists.txt").write_text(PROJECT)
    tree = root / "build" / "release"
    marker = tree / "kept"
    failures = []

    build(root)
    marker.write_text("")
    for attempt in (2, 3, 4):
        said = build(root)
        if "afresh" in said or not marker.exists():
            failures.append(f"build {attempt} configured the tree afresh:\n{said}")
            break

    # The same tree once configured with another compiler is started again.
    cache = tree / "CMakeCache.txt"
    lines = cache.read_text().splitlines()
    cache.write_text("\n".join("CMAKE_CXX_COMPILER:FILEPATH=/opt/other/c++" if line.startswith("CMAKE_CXX_COMPILER:")
                               else line for line in lines) + "\n")
    said = build(root)
    if "afresh" not in said or marker.exists():
        failures.append(f"a tree of another compiler was kept:\n{said}")
    if not (tree / "built").exists():
        failures.append("the tree configured afresh was not built")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
