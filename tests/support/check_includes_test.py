#!/usr/bin/env python3
"""The include checker on a fixture tree: prints the layer table, lets the listed circle of
units pass, and fails on a circle that grows it or a new one, and on an upward include."""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.normpath(os.path.join(here, ".."))
checker = os.path.join(source, "..", "tools", "check-includes.py")
fixture = os.path.join(source, "data", "check-includes")


def run(root, *args):
    p = subprocess.run([sys.executable, checker, root, *args], capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def append(root, path, text):
    with open(os.path.join(root, path), "a") as f:
        f.write(text)


failures = []
checks = 0


def expect(what, ok):
    global checks
    checks += 1
    if not ok:
        failures.append(what)


with tempfile.TemporaryDirectory() as tmp:
    # name -> (change to the fixture, expected exit code, text the faults must hold)
    cases = [
        ("clean", [], 0, ""),
        ("the listed circle, one more edge inside it", [("lib/Part.h", '#include "lib/Model.h"\n')], 0, ""),
        ("a unit joins the listed circle",
         [("lib/Tool.cpp", '#include "lib/Model.h"\n'), ("lib/Model.cpp", '#include "lib/Tool.h"\n')], 1,
         "unit circle between lib/Model, lib/Part, lib/Tool"),
        ("a new circle in the same folder",
         [("lib/Tool.cpp", '#include "lib/Extra.h"\n'), ("lib/Extra.h", '#pragma once\n#include "lib/Tool.h"\n')], 1,
         "unit circle between lib/Extra, lib/Tool"),
        ("a lower library includes a higher one", [("lib/Tool.cpp", '#include "top/Window.h"\n')], 1,
         "lib/Tool.cpp:2: lib/ includes top/Window.h of the higher library top/"),
    ]
    for number, (name, changes, code, fault) in enumerate(cases):
        root = os.path.join(tmp, "tree%d" % number)
        shutil.copytree(fixture, root)
        for path, text in changes:
            append(root, path, text)
        rc, out, err = run(root)
        expect("%s: exit %d, wanted %d: %s" % (name, rc, code, err), rc == code)
        expect("%s: fault %r not in %r" % (name, fault, err), fault in err)
        expect("%s: layer table %r" % (name, out),
               "0      lib/    harlock_lib" in out and "1      top/    harlock_top  lib" in out)
    # Recording takes today's circles; a grown circle then passes only by being written.
    root = os.path.join(tmp, "recorded")
    shutil.copytree(fixture, root)
    rc, out, err = run(root, "--record")
    expect("record: " + out + err, rc == 0 and "1 circles written" in out)
    with open(os.path.join(root, "tools", "include-circles.txt")) as f:
        expect("recorded circle", "\nlib/Model\nlib/Part\n" in f.read())
    rc, out, err = run(root)
    expect("after record: " + err, rc == 0)

# README's layer table is the one the checker prints for the source tree.
repo = os.path.normpath(os.path.join(source, ".."))
with open(os.path.join(repo, "README.md"), encoding="utf-8") as f:
    readme = f.read()
start = readme.find("```\nlayer  folder")
table = readme[start + 4:readme.find("```", start + 4)] if start >= 0 else ""
printed = subprocess.run([sys.executable, checker, repo], capture_output=True, text=True).stdout
expect("README's layer table is the printed one", table and table == printed)

for failure in failures:
    print("FAILED:", failure)
print("%d passed, %d failed" % (checks - len(failures), len(failures)))
sys.exit(1 if failures else 0)
