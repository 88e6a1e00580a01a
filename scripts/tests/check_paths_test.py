#!/usr/bin/env python3
"""The path check on small trees of its own: each case writes one source into a temporary folder beside the
conversion file and runs scripts/check-paths on it as CI does."""

import os
import unittest

from checker_tree import run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-paths")
CONVERSION = "baselib/platform/WidePaths.cpp"


def run_checker(files):
    files = {CONVERSION: "std::wstring ToWide(const path& p) { return p.wstring(); }\n", **files}
    return run_on_tree(CHECKER, files, "Проверка путей ")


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
