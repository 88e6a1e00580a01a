#!/usr/bin/env python3
"""The Firebird guard that scripts/services starts: it is shared by every run on the machine, so it starts in a
session of its own, which the end of the shell that started it (its session) does not end; a guard that runs already
is waited for, not started again. The guard's start runs through stand-ins of runuser, sudo, pgrep and of the env
that runs the guard, which notes the session it ran in."""

import os
import re
import subprocess
import tempfile
import unittest

SERVICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "services")


def start_function():
    with open(SERVICES, encoding="utf-8") as script:
        found = re.search(r"^tg_start_firebird_guard\(\) \{\n.*?^\}\n", script.read(), re.S | re.M)
    assert found, "scripts/services has no tg_start_firebird_guard"
    return found.group(0)


def run_start(guard_runs, uid=0):
    """The sessions of the shell that ran the start and of the guard's start (empty when none started), the start run
    by the user uid (root through runuser, any other through sudo)."""
    with tempfile.TemporaryDirectory() as stubs:
        started = os.path.join(stubs, "started")
        # runuser and sudo pass on what they run without their user ("-u firebird", and runuser's "--"); env, which
        # runs the guard, notes its session instead.
        for name, text in (("runuser", 'shift 3\nexec "$@"'), ("sudo", 'shift 2\nexec "$@"'),
                           ("env", f'ps -o sid= -p $$ | tr -d " " >>"{started}"'),
                           ("pgrep", f"exit {0 if guard_runs else 1}"), ("id", f"echo {uid}")):
            path = os.path.join(stubs, name)
            with open(path, "w", encoding="utf-8") as stub:
                stub.write(f"#!/bin/sh\n{text}\n")
            os.chmod(path, 0o755)
        script = start_function() + 'tg_start_firebird_guard\nps -o sid= -p $$ | tr -d " "\n'
        env = dict(os.environ, PATH=stubs + os.pathsep + os.environ["PATH"])
        done = subprocess.run(["bash", "-c", script], capture_output=True, text=True, env=env, timeout=60,
                              check=True)
        guard = open(started, encoding="utf-8").read().split() if os.path.exists(started) else []
        return done.stdout.strip(), guard


class ServicesServerTest(unittest.TestCase):
    def test_the_guard_starts_in_a_session_of_its_own(self):
        for uid in (0, 1000):
            with self.subTest(uid=uid):
                shell, guard = run_start(guard_runs=False, uid=uid)
                self.assertEqual(len(guard), 1)
                self.assertNotEqual(guard[0], shell)

    def test_a_guard_that_runs_already_is_not_started_again(self):
        _, guard = run_start(guard_runs=True)
        self.assertEqual(guard, [])


if __name__ == "__main__":
    unittest.main()
