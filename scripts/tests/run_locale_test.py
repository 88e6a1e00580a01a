#!/usr/bin/env python3
"""The locale that scripts/run starts the programs in, read from its --print-env dry run."""

import os
import subprocess
import unittest

RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run")


def program_locale(session):
    env = {"PATH": os.environ["PATH"], **session}
    done = subprocess.run([RUN, "--print-env"], env=env, capture_output=True, text=True, check=True)
    return dict(line.split("=", 1) for line in done.stdout.splitlines())


class RunLocaleTest(unittest.TestCase):
    def test_a_session_in_another_language_starts_the_programs_in_russian(self):
        for session in [{}, {"LANG": "C.UTF-8"}, {"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"},
                        {"LANG": "ru_RU.UTF-8", "LC_MESSAGES": "en_US.UTF-8", "LANGUAGE": "en"},
                        {"LANG": "ru_RU.UTF-8", "LC_ALL": "C"}]:
            with self.subTest(session=session):
                self.assertEqual(program_locale(session),
                                 {"LANG": "ru_RU.UTF-8", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""})

    def test_a_russian_session_keeps_its_settings(self):
        for session in [{"LANG": "ru_RU.UTF-8"}, {"LANG": "C", "LC_ALL": "ru_RU.UTF-8"},
                        {"LANG": "en_US.UTF-8", "LC_MESSAGES": "ru_UA.UTF-8"}]:
            with self.subTest(session=session):
                shown = program_locale(session)
                self.assertEqual({name: shown[name] for name in session}, session)


if __name__ == "__main__":
    unittest.main()
