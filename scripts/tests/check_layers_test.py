#!/usr/bin/env python3
"""The layer check on small trees of its own: each case writes a library with three layers into a temporary folder,
plants one change and runs scripts/check-layers on it as CI does."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from checker_tree import run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-layers")
REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

LIBRARY_CMAKE = """\
# Layers, lowest first.
tg_add_layer(lib lib_low FOLDERS low low/inner LINKS other)
tg_add_layer(lib lib_mid FOLDERS mid side)
tg_add_layer(lib lib_top FOLDERS top)
"""

# A tree that runs one way: top -> mid -> low, mid <-> side within one layer, a nested folder of its own.
BASE_FILES = {
    "lib/CMakeLists.txt": LIBRARY_CMAKE,
    "lib/low/CMakeLists.txt": "target_sources(${TG_LAYER} PRIVATE Low.cpp)\n",
    "lib/low/Low.h": "#pragma once\n#include <vector>\n",
    "lib/low/Low.cpp": '#include "lib/low/Low.h"\n#include "lib/low/inner/Inner.h"\n',
    "lib/low/inner/CMakeLists.txt": "target_sources(${TG_LAYER} PRIVATE Inner.cpp)\n",
    "lib/low/inner/Inner.h": '#pragma once\n#include "lib/low/Low.h"\n',
    "lib/low/inner/Inner.cpp": '#include "lib/low/inner/Inner.h"\n',
    "lib/mid/CMakeLists.txt": "target_sources(${TG_LAYER} PRIVATE Mid.cpp)\n",
    "lib/mid/Mid.h": '#pragma once\n#include "lib/low/Low.h"\n#include "lib/side/Side.h"\n',
    "lib/mid/Mid.cpp": '#include "lib/mid/Mid.h"\n',
    "lib/side/CMakeLists.txt": "target_sources(${TG_LAYER} PRIVATE Side.cpp)\n",
    "lib/side/Side.h": '#pragma once\n#include "lib/mid/Mid.h"\n',
    "lib/side/Side.cpp": '#include "lib/side/Side.h"\n#include "other/Other.h"\n',
    "lib/top/CMakeLists.txt": "target_sources(${TG_LAYER} PRIVATE Top.cpp)\n",
    "lib/top/Top.cpp": '#include "lib/mid/Mid.h"\n#include "lib/low/inner/Inner.h"\n',
    "lib/low/tests/LowTest.cpp": '#include "lib/top/Top.h"\n',
}


def run_checker(changes):
    return run_on_tree(CHECKER, {**BASE_FILES, **changes})


class CheckLayersTest(unittest.TestCase):
    def test_a_tree_that_runs_one_way_passes(self):
        status, output = run_checker({})
        self.assertEqual(status, 0, output)
        self.assertIn("lib 3 layers", output)

    def test_each_planted_fault_fails_and_names_its_place(self):
        cases = [
            ("an upward include in a source",
             {"lib/low/Low.cpp": '#include "lib/low/Low.h"\n\n#include "lib/mid/Mid.h"\n'},
             'lib/low/Low.cpp:3: low (lib_low) includes "lib/mid/Mid.h" of the higher layer lib_mid'),
            ("an upward include in a header of a nested folder",
             {"lib/low/inner/Inner.h": '#pragma once\n#include "lib/top/Top.h"\n'},
             'lib/low/inner/Inner.h:2: low/inner (lib_low) includes "lib/top/Top.h" of the higher layer lib_top'),
            ("a skip of two layers up from the middle",
             {"lib/side/Side.cpp": '#include "lib/top/Top.h"\n'},
             'lib/side/Side.cpp:1: side (lib_mid) includes "lib/top/Top.h"'),
            ("an include from a subfolder up into its parent folder of a higher layer",
             {"lib/CMakeLists.txt": LIBRARY_CMAKE.replace("FOLDERS mid side", "FOLDERS mid side top/sub"),
              "lib/top/sub/CMakeLists.txt": "target_sources(${TG_LAYER} PRIVATE Sub.cpp)\n",
              "lib/top/sub/Sub.cpp": '#include "lib/top/Top.h"\n'},
             'lib/top/sub/Sub.cpp:1: top/sub (lib_mid) includes "lib/top/Top.h" of the higher layer lib_top'),
            ("a folder with sources that no layer lists",
             {"lib/stray/Stray.cpp": '#include "lib/low/Low.h"\n'},
             "lib/stray: sources in a folder that no layer of lib lists"),
            ("a folder that adds its sources to another layer's target",
             {"lib/mid/CMakeLists.txt": "target_sources(lib_top PRIVATE Mid.cpp)\n"},
             "lib/mid/CMakeLists.txt: target_sources(lib_top ...)"),
            ("a listed folder without its CMakeLists.txt",
             {"lib/top/CMakeLists.txt": None},
             "lib/top: listed in a layer but has no CMakeLists.txt"),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                status, output = run_checker(changes)
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

    def test_tests_and_commented_out_layers_are_not_read(self):
        status, output = run_checker({
            "lib/mid/tests/MidTest.cpp": '#include "lib/top/Top.h"\n',
            "lib/CMakeLists.txt": LIBRARY_CMAKE + "# tg_add_layer(lib lib_none FOLDERS none)\n",
        })
        self.assertEqual(status, 0, output)

    def test_a_test_kit_beside_the_layers_may_include_any_of_them(self):
        status, output = run_checker({"lib/testkit/Kit.cpp": '#include "lib/top/Top.h"\n'})
        self.assertEqual(status, 0, output)
        status, output = run_checker({"lib/kit/Kit.cpp": '#include "lib/top/Top.h"\n'})
        self.assertNotEqual(status, 0, output)
        self.assertIn("lib/kit: sources in a folder that no layer of lib lists", output)

    def test_a_program_folder_holds_its_library_under_another_name(self):
        changes = {
            "prog/CMakeLists.txt": "tg_add_layer(proglib prog_low FOLDERS low)\ntg_add_layer(proglib prog_top FOLDERS top)\n",
            "prog/low/CMakeLists.txt": "target_sources(${TG_LAYER} PRIVATE Low.cpp)\n",
            "prog/low/Low.cpp": '#include "prog/top/Top.h"\n',
            "prog/top/CMakeLists.txt": "target_sources(${TG_LAYER} PRIVATE Top.cpp)\n",
            "prog/top/Top.cpp": '#include "prog/low/Low.h"\n',
        }
        status, output = run_checker(changes)
        self.assertEqual(status, 1, output)
        self.assertIn('prog/low/Low.cpp:1: low (prog_low) includes "prog/top/Top.h" of the higher layer prog_top', output)

    def test_a_tree_without_layers_fails(self):
        status, output = run_checker({"lib/CMakeLists.txt": "add_library(lib)\n"})
        self.assertEqual(status, 1, output)
        self.assertIn("no tg_add_layer calls", output)


def copy_of_the_suite(target):
    """The suite's CMake files and sources, what the check reads, without build trees or the repository."""
    def ignored(folder, names):
        if folder == REPOSITORY:
            return [name for name in names if name.startswith("build") or name == ".git"]
        return [name for name in names if os.path.isfile(os.path.join(folder, name))
                and name != "CMakeLists.txt" and not name.endswith((".h", ".hpp", ".cpp", ".c"))]
    shutil.copytree(REPOSITORY, target, ignore=ignored)


def plant(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, f"{path}: no {old!r}"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


class ProgramsStandApartTest(unittest.TestCase):
    def test_the_suite_passes(self):
        done = subprocess.run([sys.executable, CHECKER, REPOSITORY], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_an_include_or_a_link_of_another_program_fails_in_a_copy_of_the_suite(self):
        with tempfile.TemporaryDirectory() as scratch:
            root = os.path.join(scratch, "suite")
            copy_of_the_suite(root)
            plant(os.path.join(root, "brenk", "ui", "XmlFilesImport.cpp"), "#include <",
                  '#include "repair/ui/VRepairApp.h"\n#include <')
            plant(os.path.join(root, "report", "CMakeLists.txt"), "FOLDERS ui LINKS uilib",
                  "FOLDERS ui LINKS uilib replib")
            done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        output = done.stdout + done.stderr
        self.assertEqual(done.returncode, 1, output)
        self.assertRegex(output, r'brenk/ui/XmlFilesImport\.cpp:\d+: the program brenk includes '
                                 r'"repair/ui/VRepairApp\.h" of the program repair')
        self.assertRegex(output, r"report/CMakeLists\.txt:\d+: the program report links replib of the program repair")
        self.assertIn("check-layers: 2 include(s), link(s) or folder(s)", output)


if __name__ == "__main__":
    unittest.main()
