#!/usr/bin/env python3
"""bench/README.md's table names every program folder of bench/ once, and no other."""
import os
import re
import sys

bench = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
folders = sorted(name for name in os.listdir(bench)
                 if name != "common" and os.path.isfile(os.path.join(bench, name, "CMakeLists.txt")))
with open(os.path.join(bench, "README.md"), encoding="utf-8") as f:
    listed = re.findall(r"^\| `([a-z0-9_]+)` \|", f.read(), re.MULTILINE)
failures = []
for name in folders:
    if listed.count(name) != 1:
        failures.append("%s: listed %d times in bench/README.md" % (name, listed.count(name)))
for name in sorted(set(listed) - set(folders)):
    failures.append("%s: listed in bench/README.md, but bench/%s is no program" % (name, name))
if listed != sorted(listed):
    failures.append("bench/README.md's table is not in alphabetical order")
for failure in failures:
    print("FAILED:", failure)
print("%d programs, %d failures" % (len(folders), len(failures)))
sys.exit(1 if failures else 0)
