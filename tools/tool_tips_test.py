#!/usr/bin/env python3
"""What tool_tips.py answers for a tree, as a script that runs it sees: its exit
status and what it prints. A check that passes a tree it never read, or that
prints a finding and still exits 0, would let every later offence through.

    tools/tool_tips_test.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tool_tips.py")

CLEAN = 'void show(QWidget* w) { w->setToolTip(plainToolTip(w->objectName())); }\n'
OFFENDING = 'void show(QWidget* w, const QString& name)\n{\n    w->setToolTip(name);\n}\n'


def run(root):
    done = subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True, check=False)
    return done.returncode, done.stdout


def write(root, relative, text):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


class ToolTipsCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def test_a_clean_tree_passes(self):
        write(self.root, "ForecastCore/Model/A.cpp", CLEAN)
        write(self.root, "Vendrimo/Kit/B.h", CLEAN)
        self.assertEqual(run(self.root), (0, ""))

    def test_a_finding_is_named_and_fails(self):
        write(self.root, "ForecastCore/Model/A.cpp", CLEAN)
        write(self.root, "Vendrimo/Kit/B.cpp", CLEAN + OFFENDING)
        status, output = run(self.root)
        self.assertEqual(status, 1)
        self.assertIn(os.path.join("Vendrimo", "Kit", "B.cpp") + ":4: a tool tip not through plainToolTip: name",
                      output)

    def test_a_tree_it_cannot_read_fails(self):
        cases = {
            "no folders at all": [],
            "the core's folder missing": ["Vendrimo/Kit/B.cpp"],
            "the application's folder missing": ["ForecastCore/Model/A.cpp"],
            "folders without sources": ["ForecastCore/notes.txt", "Vendrimo/Kit/readme.md"],
        }
        for what, files in cases.items():
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for relative in files:
                    write(root, relative, CLEAN)
                status, output = run(root)
                self.assertNotEqual(status, 0)
                self.assertIn("no source file under", output)


if __name__ == "__main__":
    unittest.main()
