#!/usr/bin/env python3
"""The layout check finds each kind of breach in a small tree, and passes a tree that keeps the rules."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_layout  # noqa: E402

# A tree that keeps every rule, including the allowed special cases.
GOOD_TREE = {
    "native/src/base/result.h": "namespace qv::base { struct R {}; }\n"
    "// Re-exported at the root.\nnamespace qv {\nusing base::R;\n}  // namespace qv\n",
    "native/src/platform/clock.cpp": '#include "base/result.h"\n#include <vector>\n#include <sys/stat.h>\n'
    "#include <unistd.h>\nnamespace qv::platform {}\n",
    "native/src/activity/log.h": "namespace qv::activity {}\n",
    "native/src/i18n/language.h": '#include "activity/log.h"\nnamespace qv::i18n {}\n',
    "native/src/formats/qm/writer.h": '#include "model/device.h"\nnamespace qv::formats::qm {}\n',
    "native/src/model/device.h": "// namespace qv::elsewhere { in a comment\n"
    '/* retired:\n#include "testing/old.h"\n*/\nnamespace qv::model { const char* k = "//"; }\n',
    "native/src/app/window/state.h": '#include "formats/qm/writer.h"\nnamespace qv::app {}\n',
    "native/src/app/view/rules.h": "namespace qv::app::view { namespace { } namespace detail {} }\n",
    "native/src/ui/shell/main.cpp": '#include <imgui.h>\n#include <GLFW/glfw3.h>\n#include "app/window/state.h"\n'
    "// no <unistd.h> here\n#include <cstdio>\n#include <csignal>\nint main() {}\n",
    "native/testing/hook.cpp": '#include "ui/shell/shell.h"\n#include <imgui.h>\nnamespace qv::testing {}\n',
    "ARCHITECTURE.md": "The floors: `base/` and `native/testing/`; `app/view/rules.h`, `model/*.h`;\n"
    "a new subsystem goes in `app/x/`, a backend in `backends/<kind>/`, a phrase in `one word`.\n",
}

# One file added to the good tree, and words the one breach it makes must contain.
BREACHES = [
    ("native/src/base/text.cpp", '#include "model/device.h"\nnamespace qv::base {}\n', "base may include only: nothing"),
    ("native/src/formats/f.cpp", '#include "backends/b.h"\nnamespace qv::formats {}\n', "formats may include only:"),
    ("native/src/activity/a.cpp", '#include "i18n/language.h"\nnamespace qv::activity {}\n', "activity may include only:"),
    ("native/src/app/a.cpp", '#include "testing/hook.h"\nnamespace qv::app {}\n', "test-only code"),
    ("native/src/app/g.cpp", 'namespace qv::app { auto glob = "logs/*"; }\n#include "testing/hook.h"\n', "test-only code"),
    ("native/src/model/m.cpp", "#  include <GLFW/glfw3.h>\nnamespace qv::model {}\n", "only ui/ draws"),
    ("native/src/app/frame/f.h", '#include "imgui.h"\nnamespace qv::app {}\n', "only ui/ draws"),
    ("native/src/ui/pages/p.cpp", '#include "platform/clock.h"\n', "ui/ only draws"),
    ("native/src/ui/pages/b.cpp", '#include "backends/b.h"\n', "ui/ only draws"),
    ("native/src/ui/widgets/w.cpp", '#include "board/de1.h"\n', "ui/ only draws"),
    ("native/src/ui/pages/m.cpp", '#include "app/main_app.h"\n', "a page draws what its controller hands it"),
    ("ARCHITECTURE.md", "Scans go through `capture/scan_decode.h` and `app/view/`.\n", "names capture/scan_decode.h"),
    ("native/src/formats/s.cpp", "#include <sys/stat.h>\nnamespace qv::formats {}\n", "only platform/ calls"),
    ("native/src/agent/a.cpp", "#include <pthread.h>\nnamespace qv::agent {}\n", "only platform/ calls"),
    ("native/src/backends/n.cpp", "#include <netinet/in.h>\nnamespace qv::backends {}\n", "only platform/ calls"),
    ("native/src/ui/shell/f.cpp", "#include <fontconfig/fontconfig.h>\n", "only platform/ calls"),
    ("native/testing/p.cpp", "#include <poll.h>\nnamespace qv::testing {}\n", "only platform/ calls"),
    ("native/src/model/deep/d.h", "namespace qv::model {}\n", "its folder is qv::model::deep"),
    ("native/src/app/view/v.h", "namespace qv::app {}\n", "its folder is qv::app::view"),
    ("native/src/app/window/w.h", "namespace qv::app::window {}\n", "its folder is qv::app"),
    ("native/src/base/r.h", "namespace qv::base {}\nnamespace qv {\nint stray;\n}\n", "opens namespace qv;"),
    ("native/testing/t.cpp", "namespace qv::test {}\n", "its folder is qv::testing"),
    ("native/src/scratchpad/a.h", "namespace qv::scratchpad {}\n", "native/src/scratchpad: a top folder with no place"),
]


def write_tree(root, files):
    for name, text in files.items():
        path = Path(root) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


class LayoutCheck(unittest.TestCase):
    def test_good_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, GOOD_TREE)
            self.assertEqual(check_layout.find_breaches(root, known=set()), ([], []))

    def test_each_breach_is_found(self):
        for name, text, expected in BREACHES:
            with self.subTest(name=name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**GOOD_TREE, name: text})
                breaches, _ = check_layout.find_breaches(root, known=set())
                self.assertEqual(len(breaches), 1, breaches)
                self.assertIn(expected, breaches[0])

    def test_known_breaches_pass_until_they_are_gone(self):
        upward = ("native/src/base/text.cpp", "model/device.h")
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {**GOOD_TREE, upward[0]: '#include "model/device.h"\n#include "model/other.h"\n'})
            breaches, notes = check_layout.find_breaches(root, known={upward})
            self.assertEqual(len(breaches), 1, "a second upward include in the same file is still reported")
            self.assertIn("model/other.h", breaches[0])
            self.assertEqual(notes, [])

            write_tree(root, {upward[0]: "namespace qv::base {}\n"})
            breaches, notes = check_layout.find_breaches(root, known={upward})
            self.assertEqual(breaches, [])
            self.assertEqual(len(notes), 1)
            self.assertIn("drop it from KNOWN_BREACHES", notes[0])


if __name__ == "__main__":
    unittest.main()
