"""Runs one of the source checks of scripts/ on a small tree written into a temporary folder."""

import os
import subprocess
import sys
import tempfile


def run_on_tree(checker, files, prefix="Проверка "):
    """Writes `files` (path: text; a text of None is left out) and runs `checker` on them; gives its exit code and
    what it printed."""
    with tempfile.TemporaryDirectory(prefix=prefix) as root:
        for path, text in files.items():
            if text is None:
                continue
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr
