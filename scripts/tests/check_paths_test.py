#!/usr/bin/env python3
"""The path check on small trees of its own: each case writes one source into a temporary folder beside the
conversion file and runs scripts/check-paths on it as CI does."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-paths")
CONVERSION = "baselib/platform/WidePaths.cpp"


def run_checker(files):
    with tempfile.TemporaryDirectory(prefix="Проверка путей ") as root:
        files = {CONVERSION: "std::wstring ToWide(const path& p) { return p.wstring(); }\n", **files}
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CheckPathsTest(unittest.TestCase):
    def test_lines_where_a_wide_text_meets_a_path_fail_with_file_and_line(self):
        cases = [
            "const std::wstring name = file.filename().wstring();",
            "return p.generic_wstring();",
            "const std::filesystem::path folder(L\"Поездки\");",
            "const auto file = fs::path{L\"a.csv\"};",
            "const auto file = folder / L\"a.csv\";",
            "target.replace_extension(L\"inm\");",
            "const fs::path file(WStringToString(name));",
        ]
        for line in cases:
            with self.subTest(line=line):
                status, output = run_checker({"lib/mid/Mid.cpp": "#include <filesystem>\n" + line + "\n"})
                self.assertEqual(status, 1, output)
                self.assertIn("lib/mid/Mid.cpp:2:", output)

    def test_the_conversion_tests_comments_and_narrow_paths_pass(self):
        status, output = run_checker({
            "lib/mid/tests/MidTest.cpp": "auto w = p.wstring();\n",
            "lib/mid/Mid.cpp": "// p.wstring() is what the conversion replaces\n"
                               "const auto file = folder / \"a.csv\";\n"
                               "const std::wstring text = platform::ToWide(file.filename());\n"
                               "WriteObjects(path(L\"objects.csv\"));\n",
        })
        self.assertEqual(status, 0, output)
        self.assertIn("check-paths: 1 sources", output)


if __name__ == "__main__":
    unittest.main()
