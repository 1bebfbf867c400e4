#!/usr/bin/env python3
"""Keeps the source tree's layout rules (native/src and native/testing):

- the top folders of native/src depend on each other one way, as LEVELS says;
- nothing in native/src includes test-only code (native/testing, included as "testing/...");
- only ui/ includes ImGui, GLFW or OpenGL headers;
- ui/ only draws: it includes nothing of platform/, backends/ or board/ (what it shows comes
  through app/);
- only platform/ includes the system's headers (POSIX, sockets, fontconfig): every call of the
  operating system goes through it;
- ui/ draws what a controller hands it: no ui/ file includes app/main_app.h;
- every path ARCHITECTURE.md names in backticks exists (a `*` matches as in a glob; names with
  `<...>` or an `x` folder are placeholders);
- every file's namespace is its folder: native/src/x/y/z.h is qv::x::y, native/testing is
  qv::testing; everything under app/ is qv::app (its subfolders hold parts of the one MainApp
  class) except app/view/, which is qv::app::view.

Usage: check_layout.py <repository root>. Prints every breach and exits 1 when there is one.
"""

import re
import sys
from pathlib import Path

# The top folders of native/src from the bottom up. A folder may include its own files and
# those of any folder on a lower level; folders on one level stay apart unless SIDEWAYS allows.
LEVELS = [
    ["base"],
    ["platform"],
    ["activity", "i18n"],
    ["model"],
    ["formats", "backends", "cpu_models"],
    ["capture", "terminal", "board", "debug"],
    ["recording", "waveform", "analysis", "convert"],
    ["onboarding", "updater", "reports"],
    ["agent"],
    ["app"],
    ["ui"],
]
SIDEWAYS = {
    ("i18n", "activity"),  # the stored-language reader reports to the activity log
}

# Includes that run against the direction today, by file. Each goes once the code it needs has
# moved down; a new breach in the same folders is still reported.
KNOWN_BREACHES: set[tuple[str, str]] = set()

DRAWING_LAYER = "ui"
# Folders the drawing layer may not include though they lie below it.
NOT_FOR_DRAWING = {"platform", "backends", "board"}
# The application object only app/ sees; a page receives its controller instead.
APPLICATION_HEADER = "app/main_app.h"
SYSTEM_LAYER = ("native", "src", "platform")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".h.in")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"]+)[>"]', re.MULTILINE)
WINDOW_HEADER = re.compile(r"^(imgui[^/]*\.h|GLFW/.+|GL/.+)$")
SYSTEM_HEADER = re.compile(
    r"^(?:(?:unistd|fcntl|poll|pthread|dirent|termios|dlfcn|signal|spawn|netdb|pwd|grp|sched|semaphore"
    r"|syslog|glob|fnmatch|libgen|ifaddrs|utime|wordexp|sys/.+|netinet/.+|arpa/.+|net/.+|linux/.+)\.h"
    r"|fontconfig/.+)$"
)
NAMESPACE_OPEN = re.compile(r"\bnamespace\s+(qv(?:::\w+)*)\s*\{")
# Comments go; string and character literals stay whole, so that "//" or "/*" inside one
# starts no comment.
COMMENT_OR_LITERAL = re.compile(r"""("(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')|//[^\n]*|/\*.*?\*/""", re.DOTALL)


def without_comments(code):
    return COMMENT_OR_LITERAL.sub(lambda m: m.group(1) or "", code)


def level_of(folder):
    for index, folders in enumerate(LEVELS):
        if folder in folders:
            return index
    return None


def may_include(folder, included):
    if folder == included or (folder, included) in SIDEWAYS:
        return True
    return level_of(included) < level_of(folder)


def allowed_list(folder):
    lower = [f for folders in LEVELS[: level_of(folder)] for f in folders]
    lower += [b for a, b in sorted(SIDEWAYS) if a == folder]
    return ", ".join(lower) if lower else "nothing"


def expected_namespace(relative):
    """relative: the file's path from the repository root, as parts."""
    if relative[:2] == ("native", "testing"):
        return "::".join(("qv", "testing") + relative[2:-1])
    folders = relative[2:-1]
    if folders[:1] == ("app",):
        if folders[1:2] == ("view",):
            return "qv::app::view"
        # The agent command handlers share one overload set of their own.
        if folders[1:3] == ("agent", "commands"):
            return "qv::app::agent_commands"
        return "qv::app"
    return "::".join(("qv",) + folders)


def closing_brace(text, open_at):
    depth = 0
    for index in range(open_at, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return index
    return len(text)


def namespace_breaches(shown, relative, code):
    expected = expected_namespace(relative)
    breaches = []
    for match in NAMESPACE_OPEN.finditer(code):
        name = match.group(1)
        if name == expected:
            continue
        if expected == "qv::app::agent_commands" and name == "qv::app":
            continue  # MainApp's own namespace, for its declarations
        if name == "qv":
            # The root namespace may only re-export names (using-declarations).
            body = code[match.end() : closing_brace(code, match.end() - 1)]
            statements = [s.strip() for s in body.split(";") if s.strip()]
            if all(s.startswith("using ") for s in statements):
                continue
        breaches.append(f"{shown}: opens namespace {name}; its folder is {expected}")
    return breaches


def include_breaches(shown, folder, code, placed, known):
    breaches = []
    for included in INCLUDE.findall(code):
        if WINDOW_HEADER.match(included) and folder != DRAWING_LAYER:
            breaches.append(f"{shown}: includes <{included}>; only {DRAWING_LAYER}/ draws")
            continue
        head = included.split("/", 1)[0] if "/" in included else None
        if head == "testing":
            breaches.append(f"{shown}: includes {included}, test-only code")
        elif folder == DRAWING_LAYER and included == APPLICATION_HEADER and (shown, included) not in known:
            breaches.append(f"{shown}: includes {included}; a page draws what its controller hands it")
        elif folder == DRAWING_LAYER and head in NOT_FOR_DRAWING:
            breaches.append(f"{shown}: includes {included}; {DRAWING_LAYER}/ only draws, what it shows comes through app/")
        elif head in placed and not may_include(folder, head) and (shown, included) not in known:
            breaches.append(f"{shown}: includes {included}, but {folder} may include only: {allowed_list(folder)}")
    return breaches


def system_header_breaches(shown, relative, code):
    if relative[: len(SYSTEM_LAYER)] == SYSTEM_LAYER:
        return []
    return [
        f"{shown}: includes <{included}>; only platform/ calls the operating system"
        for included in INCLUDE.findall(code)
        if SYSTEM_HEADER.match(included)
    ]


def source_files(folder):
    return sorted(p for p in folder.rglob("*") if p.is_file() and p.name.endswith(SOURCE_SUFFIXES))


ARCHITECTURE_PATH = re.compile(r"`([A-Za-z0-9_.*/-]+/[A-Za-z0-9_.*/-]*)`")


def architecture_breaches(root):
    """Paths ARCHITECTURE.md names, written from the repository root or from native/src."""
    page = root / "ARCHITECTURE.md"
    if not page.is_file():
        return ["ARCHITECTURE.md: missing; it is the project's map"]
    breaches = []
    for named in sorted(set(ARCHITECTURE_PATH.findall(page.read_text(encoding="utf-8")))):
        if "x" in named.strip("/").split("/"):
            continue
        bases = (root, root / "native" / "src")
        if not any(list(base.glob(named.rstrip("/"))) for base in bases):
            breaches.append(f"ARCHITECTURE.md: names {named}, which does not exist")
    return breaches


def find_breaches(root, known=KNOWN_BREACHES):
    """Returns (breaches, notes): the rule breaches, and known breaches that are gone."""
    root = Path(root)
    src = root / "native" / "src"
    placed = {folder for folders in LEVELS for folder in folders}
    breaches = [
        f"native/src/{p.name}: a top folder with no place in the dependency table"
        for p in sorted(src.iterdir())
        if p.is_dir() and p.name not in placed
    ]
    seen_known = set()
    for path in source_files(src) + source_files(root / "native" / "testing"):
        relative = path.relative_to(root).parts
        shown = "/".join(relative)
        code = without_comments(path.read_text(encoding="utf-8", errors="replace"))
        if relative[1] == "src" and relative[2] in placed:
            breaches += include_breaches(shown, relative[2], code, placed, known)
            seen_known |= {(shown, included) for included in INCLUDE.findall(code) if (shown, included) in known}
        breaches += namespace_breaches(shown, relative, code)
        breaches += system_header_breaches(shown, relative, code)
    breaches += architecture_breaches(root)
    gone = sorted(known - seen_known)
    notes = [f"{file} no longer includes {included}: drop it from KNOWN_BREACHES" for file, included in gone]
    return breaches, notes


def main(argv):
    if len(argv) != 2:
        print("usage: check_layout.py <repository root>", file=sys.stderr)
        return 2
    breaches, notes = find_breaches(argv[1])
    for note in notes:
        print("note:", note)
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
