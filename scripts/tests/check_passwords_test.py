#!/usr/bin/env python3
"""The built-in password check on small trees of its own, and on the repository as CI runs it."""

import os
import subprocess
import sys
import unittest

from checker_tree import run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-passwords")
REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Passwords read, passed and defaulted to nothing; names that only hold the word; a literal in a comment and a test.
BASE_FILES = {
    "lib/a/Account.cpp": (
        'const wchar_t* const ApplicationPasswordKey = L"ApplicationPassword";\n'
        'const char* FIREBIRD_PASSWORD_FILE = "/etc/firebird/3.0/SYSDBA.password";\n'
        'std::wstring password = descriptions.Read("ApplicationPassword", wxString()).ToStdWstring();\n'
        'KESP_UNSAVED(DatabasePassword, L""), name(L"x");\n'
        'auto opened = OpenStoredPassword(L"DatabasePassword", stored);\n'
        '// the last release had password = "TUVX7"\n'
        '/* const char* kPassword = "x"; */\n'
        'const char* fromEnvironment = std::getenv("TG_DB_PASSWORD");\n'
        'const char* password = getenv("TG_DB_PASSWORD");\n'
        'Refuse(server, user, password,\n    opened ? Place : L"Пароль не открыт");\n'
        'std::string password = std::getenv("TG_DB_PASSWORD") ? std::getenv("TG_DB_PASSWORD") : "";\n'
        'std::string passwordDefault = "";\n'
        'ReadPasswordFile(passwordFile, account);\n'
        'LOCATION_ERROR(L"Не задан пароль", password);\n'
        'text = Masked(StatusVectorToText(status), user, password);\n'
        '#define PASSWORD_KEY "ApplicationPassword"\n'
    ),
    "lib/a/tests/AccountTest.cpp": 'const char* const kPassword = "test-only";\n',
}


def run(files):
    return run_on_tree(CHECKER, files, "Пароли ")


class CheckPasswords(unittest.TestCase):
    def test_a_tree_without_a_built_in_password_passes(self):
        code, errors = run(BASE_FILES)
        self.assertEqual(code, 0, errors)

    def test_every_built_in_password_is_named_by_file_and_line(self):
        cases = [
            ("a named default", 'const std::wstring DefaultDatabasePassword = L"TUVX7";\n'),
            ("the default of a setting", 'p = descriptions.Read("ApplicationPassword", wxString("TUVX7"));\n'),
            ("a default beside the name", 'KESP_UNSAVED(DatabasePassword, L"TUVX7"),\n'),
            ("an initialiser", 'std::string password{"secret"};\n'),
            ("a constructor", 'std::string adminPassword("secret");\n'),
            ("a constant", 'constexpr const char* FTP_PASSWORD = "secret";\n'),
            ("the default of a setting by its key's name",
             'p = descriptions.Read(ApplicationPasswordKey, wxString("TUVX7"));\n'),
            ("a default on the next line", 'p = descriptions.Read(L"ApplicationPassword",\n    wxString("TUVX7"));\n'),
            ("the environment's fallback", 'std::string password = std::getenv("P") ? std::getenv("P") : "TUVX7";\n'),
            ("an optional's fallback", 'const std::string password = stored.value_or("TUVX7");\n'),
            ("a macro", '#define APPLICATION_PASSWORD "TUVX7"\n'),
        ]
        for name, line in cases:
            with self.subTest(name):
                code, errors = run({**BASE_FILES, "lib/b/Built.cpp": "// the file\n" + line})
                self.assertEqual(code, 1, errors)
                self.assertIn("lib/b/Built.cpp:2: a password built in", errors)

    def test_the_repository_has_no_built_in_password(self):
        done = subprocess.run([sys.executable, CHECKER, REPOSITORY], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
