#!/usr/bin/env python3
"""scripts/test against a database server that does not answer: a test whose suite cannot reach its server fails on
its first run and on its retry, never counted as skipped or passed, the run fails, and its "retried:" line names each
test that ran twice. Runs over the build tree it is given, with that tree's own settings, on one small test program
whose suite makes its database in its set-up."""

import os
import re
import socket
import subprocess
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
BUILD = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
PROGRAM = "brenk_gors_db_tests"
TESTS = ["GorsPeriods.AWayOutsideTheWayTableGetsNoPeriod", "GorsPeriods.FindsOrMakesTheCurrentPeriod"]


def cached(name):
    """A setting of the tree's CMake cache, so that the run keeps the tree as it was configured."""
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            match = re.match(re.escape(name) + r":[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                return match.group(1)
    return ""


def closed_port():
    """A port of this machine on which nothing listens: one the system just gave and took back."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class TestCommandTest(unittest.TestCase):
    def test_a_suite_whose_server_is_gone_fails_the_run_on_both_tries(self):
        env = dict(os.environ)
        env.update(TG_BUILD_DIR=BUILD, TG_BUILD_TARGETS=PROGRAM, TG_DB_SERVER=f"127.0.0.1/{closed_port()}",
                   TG_LINE_TABLES="1" if cached("TG_LINE_TABLES").upper() in ("1", "ON", "TRUE") else "0",
                   TG_SANITIZE="1" if cached("TG_SANITIZE").upper() in ("1", "ON", "TRUE") else "0")
        env.pop("TG_PHASE_LOG", None)
        done = subprocess.run([os.path.join(ROOT, "scripts", "test"), "-R", r"^GorsPeriods\."], env=env,
                              capture_output=True, text=True, timeout=1200)
        self.assertNotEqual(done.returncode, 0, done.stdout)
        for test in TESTS:
            with self.subTest(test=test):
                results = re.findall(r"Test +#\d+: " + re.escape(test) + r" \.+ *(\**\w+)", done.stdout)
                self.assertEqual(results, ["***Failed", "***Failed"], done.stdout)
        self.assertNotIn("***Skipped", done.stdout)
        self.assertNotIn("[  SKIPPED ]", done.stdout)
        self.assertIn(f"retried: {' '.join(TESTS)}\n", done.stdout)
        self.assertIn("0% tests passed, 2 tests failed out of 2", done.stdout)


if __name__ == "__main__":
    unittest.main()
