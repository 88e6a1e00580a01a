#!/usr/bin/env python3
"""The X server of scripts/services: two shells that source it without a display get one each, and the end of the
first run's server leaves the second's answering."""

import os
import subprocess
import unittest

SERVICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "services")
# Sources the services, says the display and the server's pid, ends the server when told to and says so.
SHELL = f'. "{SERVICES}" >/dev/null || exit 1; echo "$DISPLAY $TG_XVFB_PID"; read -r _; tg_end_x_server; echo ended'


def answers(display):
    return subprocess.run(["xdpyinfo", "-display", display], capture_output=True, timeout=30).returncode == 0


class ServicesDisplayTest(unittest.TestCase):
    def test_each_shell_has_a_server_of_its_own_that_goes_only_with_it(self):
        env = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
        shells = [subprocess.Popen(["bash", "-c", SHELL], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                   env=env) for _ in range(2)]
        try:
            (first, first_pid), (second, _) = [shell.stdout.readline().split() for shell in shells]
            self.assertNotEqual(first, second)
            self.assertTrue(answers(first))
            self.assertTrue(answers(second))
            shells[0].stdin.write("\n")
            shells[0].stdin.flush()
            self.assertEqual(shells[0].stdout.readline(), "ended\n")
            self.assertFalse(os.path.exists(f"/proc/{first_pid}/cmdline") and answers(first))
            self.assertTrue(answers(second))
        finally:
            for shell in shells:
                shell.communicate("\n", timeout=60)


if __name__ == "__main__":
    unittest.main()
