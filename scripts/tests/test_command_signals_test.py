#!/usr/bin/env python3
"""scripts/test ended from outside while a test program runs: a SIGKILL or a SIGTERM of the script's process group
(as a harness or a terminal ends what it started) or a SIGTERM of the script alone ends every test program of the
run, and where the script lives on to see it, it waits for their end before its exit removes their home; a run that
ends by itself keeps its exit code. Runs on a tree of its own, built already, in a folder whose name has Cyrillic
letters and a space: its test programs are small shell programs, one of which takes a moment to end at SIGTERM."""

import os
import signal
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# A test program that notes its process and then runs until a signal; at SIGTERM it ends as a program that closes
# its work does, a moment later, and notes that it ended.
SLOW_END = ("trap 'sleep 1; echo ended >\"$PROBE/ended\"; exit 1' TERM; echo $$ >\"$PROBE/pid\"; "
            "sleep 600 & wait")
# A test program that ignores SIGTERM (its children too, as they inherit it).
DEAF = "trap '' TERM; echo $$ >\"$PROBE/pid\"; sleep 600 & wait"
TESTS = {"runs_until_a_signal": SLOW_END, "ignores_the_signal": DEAF, "passes": "true", "fails": "false"}


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def wait_for(condition, seconds):
    """Whether the condition came to hold within the bound."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


class TestCommandSignalsTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="Проверка ")
        self.addCleanup(folder.cleanup)
        # The runs' folders there, a killed run's among them.
        self.folder = folder.name
        self.tree = os.path.join(folder.name, "сборка 1")
        self.probe = os.path.join(folder.name, "проба")
        os.makedirs(self.tree)
        os.makedirs(self.probe)
        with open(os.path.join(self.tree, "CTestTestfile.cmake"), "w", encoding="utf-8") as tests:
            for name, program in TESTS.items():
                tests.write(f'add_test({name} "/bin/bash" "-c" "{program.replace(chr(34), chr(92) + chr(34))}")\n')
        self.output = open(os.path.join(folder.name, "вывод"), "w+", encoding="utf-8")
        self.addCleanup(self.output.close)

    def start(self, name):
        """scripts/test over the tree, running the one test named, in a process group of its own as a harness starts
        it."""
        env = dict(os.environ, TG_TEST_BUILT="1", TG_BUILD_DIR=self.tree, PROBE=self.probe, TMPDIR=self.folder)
        env.pop("TG_PHASE_LOG", None)
        return subprocess.Popen([os.path.join(ROOT, "scripts", "test"), "-R", f"^{name}$"], env=env,
                                stdout=self.output, stderr=subprocess.STDOUT, start_new_session=True)

    def start_running(self, name):
        """The script started over the one test named, and the test program's process once it noted it; the program
        is killed at the test's end if it is still there."""
        script = self.start(name)
        pid_file = os.path.join(self.probe, "pid")
        self.assertTrue(wait_for(lambda: os.path.exists(pid_file) and os.path.getsize(pid_file) > 0, 300),
                        self.printed())
        with open(pid_file, encoding="utf-8") as noted:
            program = int(noted.read())
        self.addCleanup(lambda: running(program) and os.killpg(os.getpgid(program), signal.SIGKILL))
        return script, program

    def printed(self):
        self.output.seek(0)
        return self.output.read()

    def test_an_end_from_outside_ends_every_test_program(self):
        for case, signalled, signal_sent in [("the group killed", "group", signal.SIGKILL),
                                             ("the group terminated", "group", signal.SIGTERM),
                                             ("the script terminated", "script", signal.SIGTERM)]:
            with self.subTest(case=case):
                for mark in ("pid", "ended"):
                    if os.path.exists(os.path.join(self.probe, mark)):
                        os.remove(os.path.join(self.probe, mark))
                script, program = self.start_running("runs_until_a_signal")
                if signalled == "group":
                    os.killpg(script.pid, signal_sent)
                else:
                    script.send_signal(signal_sent)
                script.wait(timeout=300)
                if signal_sent == signal.SIGKILL:
                    # The script is gone at once; the test program ends as soon as it sees the script's end.
                    self.assertTrue(wait_for(lambda: not running(program), 60), self.printed())
                else:
                    self.assertFalse(running(program), self.printed())
                    self.assertTrue(os.path.exists(os.path.join(self.probe, "ended")), self.printed())
                    self.assertNotEqual(script.returncode, 0, self.printed())

    def test_a_test_program_that_ignores_the_signal_is_killed_and_the_script_ends_within_seconds(self):
        script, program = self.start_running("ignores_the_signal")
        script.send_signal(signal.SIGTERM)
        script.wait(timeout=60)
        # Killed as the script ends: gone once the system has reaped it.
        self.assertTrue(wait_for(lambda: not running(program), 30), self.printed())
        self.assertNotEqual(script.returncode, 0, self.printed())

    def test_a_run_that_ends_by_itself_keeps_its_exit_code(self):
        for name, code in [("passes", 0), ("fails", 8), ("none_such", 1)]:
            with self.subTest(name=name):
                script = self.start(name)
                self.assertEqual(script.wait(timeout=300), code, self.printed())


if __name__ == "__main__":
    unittest.main()
