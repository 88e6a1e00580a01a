#!/usr/bin/env python3
"""The words scripts/run takes: a program of the suite and --prepare; anything else stops it before it installs or
builds anything."""

import os
import subprocess
import unittest

RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run")


class RunArgumentsTest(unittest.TestCase):
    def test_a_word_that_is_no_program_gets_the_usage_line_and_code_2(self):
        for words in [["foo"], ["Admin"], ["--prepare", "foo"], ["admin", "kesp"], ["--help"], [""]]:
            with self.subTest(words=words):
                done = subprocess.run([RUN, *words], capture_output=True, text=True, timeout=60,
                                      env={"PATH": os.environ["PATH"], "HOME": "/nonexistent"})
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr,
                                 "использование: scripts/run [--prepare] [admin|kesp|repair|report|brenk|ostif]\n")


if __name__ == "__main__":
    unittest.main()
