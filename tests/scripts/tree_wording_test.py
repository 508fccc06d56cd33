#!/usr/bin/env python3
"""The project's wording rule over its source tree: code, comments, tests, scripts and file names say what
the program does and why, and never refer to the design documents the project was built from, neither by
their section numbers nor by their name. Run with the source folder; lists every line that does."""
import os
import re
import subprocess
import sys

ROOT = sys.argv[1]
# Pieced together so that this file does not match itself.
SECTION = "P" + "art"
DOCUMENT = "spec"
LINE_PATTERNS = [
    re.compile(r"\b" + SECTION + r"s?\s+\d"),                      # a numbered section
    re.compile(r"\b[Tt]he\s+" + SECTION + r"s?\b"),                 # the section itself
    re.compile(r"\b" + DOCUMENT + r"ification", re.IGNORECASE),     # the document by its name
    re.compile(r"\bthe\s+" + DOCUMENT + r"s?\b", re.IGNORECASE),    # or its short name
]
NAME_PATTERN = re.compile(r"(^|[/_.-])" + DOCUMENT + r"(ification)?s?([/_.-]|$)", re.IGNORECASE)


def tracked_files(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True)
        return [name for name in listed.stdout.decode("utf-8", "replace").split("\0") if name]
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [s for s in subfolders if not s.startswith((".", "build"))]
        for name in files:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return found


failures = []
for name in tracked_files(ROOT):
    if NAME_PATTERN.search(name):
        failures.append("%s: the file's name" % name)
    path = os.path.join(ROOT, name)
    try:
        with open(path, "rb") as f:
            data = f.read(4 << 20)
    except OSError:
        continue  # a tracked file removed from the work tree
    if b"\0" in data[:8192]:
        continue  # binary data
    for number, line in enumerate(data.decode("utf-8", "replace").splitlines(), 1):
        if any(p.search(line) for p in LINE_PATTERNS):
            failures.append("%s:%d: %s" % (name, number, line.strip()))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
