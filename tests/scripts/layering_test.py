#!/usr/bin/env python3
"""The layering of the source tree: nothing below the application folder includes a header of app/, and no
file in one of app/'s area folders (app/<folder>/) includes the main window's header, so that an area is
wired with what it is handed, not with the whole window. An include is taken as the compiler resolves it,
from the including file's folder or from the source folder ("../../app/x.h" two folders down is app/).
Run with the source folder; first checks the rule on a table of includes, then lists every include that
breaks it, and every file still named as a known exception that no longer needs to be."""
import os
import posixpath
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


def targets(name, included):
    """The files below the source folder an include may name: the path from the including file's folder
    (where the compiler looks first for a quoted include) and from the source folder (the include path)."""
    return {posixpath.normpath(posixpath.join(posixpath.dirname(name), included)), posixpath.normpath(included)}


def breaks(name, included):
    if name.split("/")[0] in LOWER:
        return any(t == "app" or t.startswith("app/") for t in targets(name, included))
    parts = name.split("/")
    if parts[0] == "app" and len(parts) > 2:
        return os.path.basename(included) == "main_window.h"
    return False


# The rule itself, on includes written every way the compiler resolves them.
RULE_CASES = [
    # (including file, include, breaks the rule)
    ("hardware/bridge_devices.cpp", "app/main_window.h", True),
    ("sim/board.cpp", "../app/config/calibration_record.h", True),
    ("hardware/d2xx/ftdi_library.cpp", "../../app/config/calibration_record.h", True),
    ("stream/playback/graph.cpp", "../../app/../app/main_window.h", True),
    ("stream/reader/reader.cpp", "./../../app/messages/x.h", True),
    ("hardware/d2xx/ftdi_library.cpp", "../i2c_master.h", False),
    ("hardware/d2xx/ftdi_library.cpp", "../../hardware/clock.h", False),
    ("sim/board.cpp", "apps/helper.h", False),
    ("widgets/check_box.cpp", "../widgets/app_colours.h", False),
    ("app/messages/station_messages.cpp", "../main_window.h", True),
    ("app/messages/station_messages.cpp", "app/main_window.h", True),
    ("app/main.cpp", "main_window.h", False),
    ("app/messages/station_messages.cpp", "../config/calibration_record.h", False),
]

failures = []
for name, included, expected in RULE_CASES:
    if breaks(name, included) != expected:
        failures.append("the rule itself: %s including %s %s" % (name, included,
                                                                  "is not seen to break it" if expected else "is taken for a break"))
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
