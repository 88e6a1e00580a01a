#!/usr/bin/env python3
"""The replacement check on a small tree of its own: each line is planted in a source of a library folder and
scripts/check-replacements is run on the tree as CI does."""

import os
import unittest

from checker_tree import run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-replacements")


def run_line(line, path="lib/Writer.cpp"):
    return run_on_tree(CHECKER, {path: "#include <fstream>\n\nvoid Write()\n{\n    " + line + "\n}\n"})


class CheckReplacementsTest(unittest.TestCase):
    def test_a_file_truncated_by_its_name_fails_named_by_file_and_line(self):
        for line in [
            'std::ofstream out(path, std::ios::binary | std::ios::trunc);',
            'std::ofstream out(WStringToString(name));',
            'std::ofstream(target, std::ios::binary) << "old";',
            'file.open(path, std::ios::binary | std::ios::trunc);',
            'FILE* f = fopen(name.c_str(), "wb");',
            'wxFile file(name, wxFile::write);',
            'wxFFile file(name, "w");',
            'wxFileOutputStream out(name);',
            'xmlSaveFormatFileEnc(name.c_str(), document, "utf-8", 1);',
            'cairo_pdf_surface_create(name.c_str(), 100, 100);',
            'cairo_surface_write_to_png(surface, name.c_str());',
            'book = workbook_new(path.c_str());',
            'picture.SaveFile(wxString(path));',
        ]:
            with self.subTest(line):
                status, output = run_line(line)
                self.assertEqual(status, 1, output)
                self.assertIn("lib/Writer.cpp:5: a file truncated in place by its name", output)

    def test_the_replacement_the_suite_uses_and_what_streams_pass(self):
        for line in [
            # What ReplaceFile gives its writer, and VFileReplacement's own name.
            'std::ofstream out(temporary, std::ios::binary | std::ios::trunc);',
            'std::ofstream opened(WStringToString(temporary), std::ios::out | std::ios::trunc);',
            'book = workbook_new(replacement.Beside().c_str());',
            'return picture.SaveFile(wxString(platform::ToWide(temporary)), type);',
            # Appended, read, or written into memory.
            'std::ofstream out(name, std::ios::out | std::ios::app | std::ios::binary);',
            'csvFile.open(path, std::ios::binary | std::ios::app);',
            'std::ifstream in(path, std::ios::binary);',
            'stream.open(name, std::ios::binary | std::ios::in);',
            'FILE* f = fopen(name.c_str(), "rb");',
            'image.SaveFile(output, wxBITMAP_TYPE_PNG);',
            'cairo_pdf_surface_create_for_stream(Write, &file, 100, 100);',
            'std::ofstream& out = Stream();',
            '// std::ofstream out(path); in a comment',
            'const char* text = "std::ofstream out(path);";',
        ]:
            with self.subTest(line):
                status, output = run_line(line)
                self.assertEqual(status, 0, output)

    def test_the_platform_and_the_fixture_writers_are_not_checked(self):
        line = 'std::ofstream out(path, std::ios::binary | std::ios::trunc);'
        for path in ["baselib/platform/FileReplacement.cpp", "bench/Bench.cpp", "lib/tests/WriterTest.cpp"]:
            with self.subTest(path):
                status, output = run_line(line, path)
                self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
