#!/usr/bin/env python3
"""The demo's picture check (scripts/picture-check) on pictures with and without a picture in the area:
PNM pictures of 8 and 16 bits a sample as xwdtopnm writes them, and, where Xvfb, xwd, xwdtopnm and Tk are
installed, real screenshots of a grey window (no picture) and of a coloured one, on an Xvfb of the test's own
that picked a free display itself and was seen to start (never another server's display)."""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

CHECK = sys.argv[1]
GREY = (160, 160, 164)
failures = []


def ppm(path, width, height, maxval, colour_at):
    size = 2 if maxval > 255 else 1
    out = bytearray(b"P6\n# made by the test\n%d %d\n%d\n" % (width, height, maxval))
    for y in range(height):
        for x in range(width):
            for v in colour_at(x, y):
                v = v * maxval // 255
                out += v.to_bytes(size, "big")
    with open(path, "wb") as f:
        f.write(out)


def check(what, path, area, expected_status, expected_words):
    run = subprocess.run([CHECK, path] + [str(a) for a in area], capture_output=True, text=True)
    if run.returncode != expected_status or expected_words not in run.stdout:
        failures.append("%s: status %d, %r" % (what, run.returncode, run.stdout.strip() + run.stderr.strip()))


def start_xvfb(folder):
    """An Xvfb of this test's own on a display the server picks itself (-displayfd: one no other server
    uses), ready once it says which. Returns the server and ":N", or None and why it did not start, with
    its own messages."""
    log_path = os.path.join(folder, "xvfb.log")
    read_end, write_end = os.pipe()
    with open(log_path, "w") as log:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "320x240x24",
                                   "-nolisten", "tcp"], pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT)
    os.close(write_end)
    said = b""
    hung = False
    deadline = time.monotonic() + 60  # a guard against a server that hangs, not a pace
    with os.fdopen(read_end, "rb", buffering=0) as reader:
        while b"\n" not in said:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([reader], [], [], left)[0]:
                hung = True
                break
            chunk = reader.read(64)
            if not chunk:
                break  # it ended without a display
            said += chunk
    number = said.strip().decode(errors="replace")
    if number.isdigit():
        return server, ":" + number, ""
    if not hung:
        try:
            server.wait(timeout=60)  # it closed its end: it is ending (a guard, not a pace)
        except subprocess.TimeoutExpired:
            hung = True
    if hung:
        server.kill()
    server.wait()
    with open(log_path, errors="replace") as log:
        messages = log.read().strip()
    return None, "", "Xvfb %s (status %s); it said: %s" % (
        "hung without a display" if hung else "did not start", server.returncode, messages or "nothing")


def picture(x, y):
    return ((x * 7) % 256, (y * 5) % 256, 90)


with tempfile.TemporaryDirectory() as folder:
    area = (10, 8, 40, 30)
    cases = [
        ("16-bit grey", 65535, lambda x, y: GREY, 1, "shows no picture"),
        ("16-bit picture", 65535, picture, 0, "holds a picture"),
        ("8-bit grey", 255, lambda x, y: GREY, 1, "shows no picture"),
        ("8-bit picture", 255, picture, 0, "holds a picture"),
        # Grey everywhere but a picture outside the area: the area is what counts.
        ("picture beside the area", 65535, lambda x, y: picture(x, y) if x >= 50 else GREY, 1, "shows no picture"),
        # A third of the area pictured is not enough.
        ("third pictured", 255, lambda x, y: picture(x, y) if x < 24 else GREY, 1, "shows no picture"),
    ]
    for what, maxval, colour_at, status, words in cases:
        path = os.path.join(folder, what.replace(" ", "_") + ".ppm")
        ppm(path, 64, 48, maxval, colour_at)
        check(what, path, area, status, words)
    # Unreadable pictures and areas outside them are neither.
    bad = os.path.join(folder, "bad.ppm")
    with open(bad, "wb") as f:
        f.write(b"P6\n64 48\n65535\n" + b"\0" * 10)
    check("cut short", bad, area, 2, "cannot be read")
    check("outside", os.path.join(folder, "16-bit_grey.ppm"), (40, 30, 40, 30), 2, "lies outside")

    # Real screenshots: a grey Tk window, then a coloured one, on a screen of its own.
    tools = all(shutil.which(t) for t in ("Xvfb", "xwd", "xwdtopnm"))
    try:
        import tkinter  # noqa: F401
    except ImportError:
        tools = False
    if tools:
        server, display, why = start_xvfb(folder)
        if not server:
            failures.append(why)
        try:
            for what, colour, status, words in (("grey window", "#a0a0a4", 1, "shows no picture"),
                                                ("coloured window", "#2050c0", 0, "holds a picture")):
                if not server:
                    break
                env = dict(os.environ, DISPLAY=display)
                shot = os.path.join(folder, what.replace(" ", "_") + ".ppm")
                script = ("import tkinter, subprocess, sys\n"
                          "r = tkinter.Tk(); r.geometry('320x240+0+0'); r.configure(background=%r)\n"
                          "def shoot():\n"
                          "    xwd = subprocess.run(['xwd', '-root', '-silent'], capture_output=True)\n"
                          "    open(%r, 'wb').write(subprocess.run(['xwdtopnm'], input=xwd.stdout,"
                          " capture_output=True).stdout)\n"
                          "    r.destroy()\n"
                          "r.after(700, shoot); r.mainloop()\n" % (colour, shot))
                # The server is ready once it has said its display: a window that fails is a failure.
                run = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True,
                                     timeout=60)
                if run.returncode != 0:
                    failures.append("%s on %s: status %d, %s" % (what, display, run.returncode, run.stderr.strip()))
                    continue
                check(what, shot, (40, 40, 200, 150), status, words)
        finally:
            if server:
                server.terminate()
                server.wait()
    else:
        print("no Xvfb, xwd, xwdtopnm or Tk: the real screenshots are left out")

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
