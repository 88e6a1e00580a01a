#!/usr/bin/env python3
"""scripts/build-lines, which shows scripts/run's build: each of ninja's lines comes out while ninja is still
building, before its next line is written, and ninja's own lines of its checks come out in Russian."""

import os
import select
import subprocess
import unittest

LINES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build-lines")


class Output:
    """The lines of a pipe as they come, read straight from its descriptor, each waited for at most 30 s."""

    def __init__(self, pipe):
        self.fd = pipe.fileno()
        self.pending = b""

    def line(self):
        while b"\n" not in self.pending:
            ready, _, _ = select.select([self.fd], [], [], 30)
            if not ready:
                return None
            chunk = os.read(self.fd, 4096)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode("utf-8")


class BuildLinesTest(unittest.TestCase):
    def test_each_line_comes_out_as_ninja_gives_it(self):
        given = [
            ("[0/2] Re-checking globbed directories...", ["run: проверка списков файлов сборки"]),
            ("[1/955] Building CXX object baselib/CMakeFiles/baselib.dir/a.cpp.o",
             ["run: сборка admin, шагов: 955", "[1/955] Building CXX object baselib/CMakeFiles/baselib.dir/a.cpp.o"]),
            ("[2/955] Linking CXX shared library baselib/libbaselib.so",
             ["[2/955] Linking CXX shared library baselib/libbaselib.so"]),
        ]
        with subprocess.Popen([LINES, "admin"], stdin=subprocess.PIPE, stdout=subprocess.PIPE) as lines:
            output = Output(lines.stdout)
            for line, expected in given:
                with self.subTest(line=line):
                    lines.stdin.write((line + "\n").encode("utf-8"))
                    lines.stdin.flush()
                    # Ninja's next line is not written yet: what came out came out line by line.
                    self.assertEqual([output.line() for _ in expected], expected)
            lines.stdin.close()
            self.assertEqual(output.line(), None)
            self.assertEqual(lines.wait(timeout=30), 0)

    def test_a_build_with_nothing_to_do_is_told_in_russian(self):
        done = subprocess.run([LINES, "kesp"], input="ninja: no work to do.\n", capture_output=True, text=True,
                              timeout=30)
        self.assertEqual(done.stdout, "run: сборка kesp: всё уже собрано\n")


if __name__ == "__main__":
    unittest.main()
