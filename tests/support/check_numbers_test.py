#!/usr/bin/env python3
"""The bare-number checker on a fixture tree: passes at its baseline, fails one above it,
and --lower records what fell."""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.normpath(os.path.join(here, ".."))
checker = os.path.join(source, "..", "tools", "check-numbers.py")
fixture = os.path.join(source, "data", "check-numbers")


def run(*args):
    p = subprocess.run([sys.executable, checker, *args], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


failures = []


def expect(what, ok):
    if not ok:
        failures.append(what)


with tempfile.TemporaryDirectory() as tmp:
    root = os.path.join(tmp, "tree")
    shutil.copytree(fixture, root)
    baseline = os.path.join(tmp, "baseline.txt")
    with open(baseline, "w") as f:
        f.write("lib/Kinds.cpp 3\n")
    rc, out = run("--root", root, "--baseline", baseline)
    expect("passes at its baseline: " + out, rc == 0)
    # A hex label counts like a decimal one: one more than the baseline fails.
    hex_root = os.path.join(tmp, "hex")
    shutil.copytree(fixture, hex_root)
    with open(os.path.join(hex_root, "lib", "Kinds.cpp"), "a") as f:
        f.write("int Size(int token) { switch (token) { case 0x1E: return 3; } return 0; }\n")
    rc, out = run("--root", hex_root, "--baseline", baseline)
    expect("a hex label counts: " + out, rc == 1 and "lib/Kinds.cpp: 4 bare kind numbers, 3 allowed" in out)
    # One more bare number than the baseline allows.
    with open(os.path.join(root, "lib", "Kinds.cpp"), "a") as f:
        f.write("bool IsView(int kind) { return kind == 28; }\n")
    rc, out = run("--root", root, "--baseline", baseline)
    expect("fails one above: " + out, rc == 1 and "lib/Kinds.cpp: 4 bare kind numbers, 3 allowed" in out)
    # A new file has a baseline of nothing.
    with open(os.path.join(root, "lib", "New.h"), "w") as f:
        f.write("inline int GetNodeKind() { return 5; }\n")
    rc, out = run("--root", root, "--baseline", baseline)
    expect("a new file: " + out, rc == 1 and "lib/New.h: 1 bare kind numbers, 0 allowed" in out)
    # Named again: below the baseline passes, and --lower records it without raising anything.
    os.remove(os.path.join(root, "lib", "New.h"))
    with open(os.path.join(root, "lib", "Kinds.cpp")) as f:
        text = f.read().replace("kind == 28", "kind == nkView").replace("n->Kind == 26", "n->Kind == nkTable")
    with open(os.path.join(root, "lib", "Kinds.cpp"), "w") as f:
        f.write(text)
    rc, out = run("--root", root, "--baseline", baseline)
    expect("passes below: " + out, rc == 0 and "--lower" in out)
    rc, out = run("--root", root, "--baseline", baseline, "--lower")
    with open(baseline) as f:
        expect("lowered: " + f.read(), "lib/Kinds.cpp 2\n" in open(baseline).read())

for failure in failures:
    print("FAILED:", failure)
print("%d passed, %d failed" % (6 - len(failures), len(failures)))
sys.exit(1 if failures else 0)
