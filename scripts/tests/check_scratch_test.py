#!/usr/bin/env python3
"""The scratch check on small trees of its own, and on the repository as CI runs it."""

import os
import subprocess
import sys
import unittest

from checker_tree import run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-scratch")
REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Scratch through the one way; texts that name /tmp but make nothing there; the mechanism itself; a program's source
# outside the tests, which the check leaves to the programs' own rules.
BASE_FILES = {
    "lib/a/tests/RideTest.cpp": (
        'const fs::path folder = TemporaryScratchOf("поездки");\n'
        'std::string shape = TemporaryScratchPath("общие поездки.", "-XXXXXX").string();\n'
        'EXPECT_EQ(FileUrl(L"/tmp/Ведомость.html"), L"file:///tmp/Ведомость.html");\n'
        'Case{L"xdg-open \\"/tmp/Мои документы/отчёт.html\\""},\n'
        'setenv("HOME", "/tmp/some-home", 1);\n'
        '// once std::filesystem::temp_directory_path() / "old"\n'
        '/* std::ofstream("/tmp/curve-card.png") wrote the card here */\n'
        '/*\n * The shape was "/tmp/поездки.XXXXXX", from P_tmpdir.\n */\n'
        "constexpr int Points = 100'000; // not fs::temp_directory_path()\n"
        "constexpr char Quote = '\"'; // nor tmpfile()\n"
        'const int lock = ::open("/var/tmp/tg-server-users.lock", O_RDONLY | O_CREAT, 0666);\n'
    ),
    "baselib/folders/tests/TemporaryScratch.h": 'const auto folder = std::filesystem::temp_directory_path();\n',
    "lib/a/Snapshot.cpp": 'const fs::path temp = fs::temp_directory_path(error);\n',
}


def run(files):
    return run_on_tree(CHECKER, files, "Черновики ")


class CheckScratch(unittest.TestCase):
    def test_a_tree_with_scratch_only_through_the_one_way_passes(self):
        code, errors = run(BASE_FILES)
        self.assertEqual(code, 0, errors)

    def test_every_scratch_outside_the_one_way_is_named_by_file_and_line(self):
        cases = [
            ("the temporary folder asked for", "tests", 'const fs::path p = fs::temp_directory_path() / "x";\n'),
            ("a mkdtemp shape in /tmp", "tests", 'char shape[] = "/tmp/общие поездки.XXXXXX";\n'),
            ("a file written in /tmp", "bench", 'std::ofstream("/tmp/curve-card.png", std::ios::binary) << png;\n'),
            ("a folder made in /tmp", "fuzz", 'fs::create_directories("/tmp/fuzz-seeds");\n'),
            ("a wxWidgets temporary file", "testkit", 'file = wxFileName::CreateTempFileName("brenk-databases");\n'),
            ("the C library's temporary file", "tests", 'FILE* scratch = tmpfile();\n'),
            ("the folder of the C library", "tests", 'std::string folder = P_tmpdir;\n'),
            ("a file written after a comment", "tests", '/* the card */ std::ofstream("/tmp/card.png") << png;\n'),
            ("after a separated number", "tests", "const auto p = fs::temp_directory_path() / \"1'000\"; // x\n"),
        ]
        for name, folder, line in cases:
            with self.subTest(name):
                shown = os.path.join("lib", "b", folder, "Scratch.cpp")
                code, errors = run({**BASE_FILES, shown: "// the file\n" + line})
                self.assertEqual(code, 1, errors)
                self.assertIn(f"{shown}:2: scratch outside the suite's scratch folder", errors)

    def test_the_repository_makes_scratch_only_through_the_one_way(self):
        done = subprocess.run([sys.executable, CHECKER, REPOSITORY], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
