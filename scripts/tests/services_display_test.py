#!/usr/bin/env python3
"""The X server of scripts/services: two shells that source it without a display get one each, and the end of the
first shell ends its server and leaves the second's answering; the server is no job of the shell, which waits for its
own jobs as before."""

import os
import subprocess
import time
import unittest

SERVICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "services")
# Sources the services, says the display, and ends when told to.
SHELL = f'. "{SERVICES}" >/dev/null || exit 1; echo "$DISPLAY"; read -r _'


def answers(display):
    return subprocess.run(["xdpyinfo", "-display", display], capture_output=True, timeout=30).returncode == 0


def stops_answering(display, seconds=30):
    deadline = time.monotonic() + seconds
    while answers(display):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


class ServicesDisplayTest(unittest.TestCase):
    def test_each_shell_has_a_server_of_its_own_that_ends_with_it(self):
        env = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
        shells = [subprocess.Popen(["bash", "-c", SHELL], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                   env=env) for _ in range(2)]
        try:
            first, second = [shell.stdout.readline().strip() for shell in shells]
            self.assertRegex(first, r"^:\d+$")
            self.assertNotEqual(first, second)
            self.assertTrue(answers(first))
            self.assertTrue(answers(second))
            shells[0].communicate("\n", timeout=60)
            self.assertTrue(stops_answering(first))
            self.assertTrue(answers(second))
        finally:
            for shell in shells:
                if shell.poll() is None:
                    shell.communicate("\n", timeout=60)
        self.assertTrue(stops_answering(second))

    def test_a_shell_that_waits_for_its_jobs_does_not_wait_for_the_server(self):
        env = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
        script = f'. "{SERVICES}" >/dev/null || exit 1; sleep 0.1 & wait; jobs -p | wc -l; echo "$DISPLAY"'
        done = subprocess.run(["bash", "-c", script], capture_output=True, text=True, env=env, timeout=60)
        jobs, display = done.stdout.split()
        self.assertEqual(jobs, "0")
        self.assertTrue(stops_answering(display))


if __name__ == "__main__":
    unittest.main()
