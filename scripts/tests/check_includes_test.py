#!/usr/bin/env python3
"""The include circle check on small trees of its own, and on the repository as CI runs it."""

import os
import subprocess
import sys
import unittest

from checker_tree import run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-includes")
REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# A tree that includes one way, by root paths and by paths beside the file, with a circle only in a comment.
BASE_FILES = {
    "lib/low/Low.h": "#pragma once\n#include <vector>\n",
    "lib/low/Low.cpp": '#include "lib/low/Low.h"\n#include "Inner.h"\n',
    "lib/low/Inner.h": '#pragma once\n#include "Low.h"\n// #include "lib/top/Top.h"\n',
    "lib/top/Top.h": '#pragma once\n#include "lib/low/Inner.h"\n',
    "lib/top/tests/TopTest.cpp": '#include "lib/top/Top.h"\n',
}


def run(files):
    return run_on_tree(CHECKER, files, "Включения ")


class CheckIncludes(unittest.TestCase):
    def test_a_tree_that_includes_one_way_passes(self):
        code, errors = run(BASE_FILES)
        self.assertEqual(code, 0, errors)

    def test_every_circle_and_included_source_is_named_by_file_and_line(self):
        cases = [
            ("two headers", {"lib/low/Low.h": '#pragma once\n#include "lib/top/Top.h"\n'},
             ["a circle of includes: lib/low/Inner.h:2 -> lib/low/Low.h:2 -> lib/top/Top.h:2 -> lib/low/Inner.h"]),
            ("beside the file", {"lib/low/Low.h": '#pragma once\n\n#include "Inner.h"\n'},
             ["a circle of includes: lib/low/Inner.h:2 -> lib/low/Low.h:3 -> lib/low/Inner.h"]),
            ("a source", {"lib/top/tests/TopTest.cpp": '#include "../../low/Low.cpp"\n'},
             ["lib/top/tests/TopTest.cpp:1: includes the source file lib/low/Low.cpp"]),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                code, errors = run({**BASE_FILES, **change})
                self.assertEqual(code, 1, errors)
                for line in expected:
                    self.assertIn(line, errors)

    def test_the_repository_has_no_circle(self):
        done = subprocess.run([sys.executable, CHECKER, REPOSITORY], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    unittest.main()
