#!/usr/bin/env python3
"""The layering of the source tree: nothing below the application folder includes a header of app/, and no
file in one of app/'s area folders (app/<folder>/) includes the main window's header, so that an area is
wired with what it is handed, not with the whole window. Run with the source folder; lists every include
that breaks the rule, and every file still named as a known exception that no longer needs to be."""
import os
import re
import sys

ROOT = sys.argv[1]
LOWER = ["hardware", "sim", "receiver", "stream", "frontend", "widgets", "web", "jpeg", "tools"]
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
# Files allowed to break the rule (none).
KNOWN = set()


def sources(folder):
    for base, subfolders, files in os.walk(os.path.join(ROOT, folder)):
        subfolders[:] = [s for s in subfolders if not s.startswith(".")]
        for name in files:
            if name.endswith(SOURCE):
                path = os.path.join(base, name)
                yield os.path.relpath(path, ROOT).replace(os.sep, "/"), path


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def breaks(name, included):
    if name.split("/")[0] in LOWER:
        return included.startswith("app/") or included.startswith("../app/")
    parts = name.split("/")
    if parts[0] == "app" and len(parts) > 2:
        return os.path.basename(included) == "main_window.h"
    return False


failures = []
offending = set()
for folder in LOWER + ["app"]:
    for name, path in sources(folder):
        for number, included in includes(path):
            if breaks(name, included):
                offending.add(name)
                if name not in KNOWN:
                    failures.append("%s:%d: includes %s" % (name, number, included))
for name in sorted(KNOWN - offending):
    failures.append("%s: keeps the rule now; take it off the known exceptions" % name)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
