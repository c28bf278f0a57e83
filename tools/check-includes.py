#!/usr/bin/env python3
"""Checks the include graph of the libraries.

Fails on
- an include from a lower library's folder into a higher one (the order is
  HARLOCK_FOLDERS of the top CMakeLists.txt, lowest first);
- a circle of headers (a header that, through others, includes itself);
- a circle between units (a unit is a .h/.cpp pair; unit A uses unit B when a file
  of A includes B's header), except among the units of one of the folders in
  SHARED_UNIT_FOLDERS, whose classes use each other both ways as one design;
- Qt's QTRY_/QVERIFY/QCOMPARE macros in tests/ or bench/: under gtest a failing one
  returns from the test quietly (use tests/support/Eventually.h).
Prints each fault and exits 1; prints nothing and exits 0 on a clean tree.
    tools/check-includes.py [source root]
"""
import os
import re
import sys

# Folders whose units may use each other in a circle (a model and its parts, a
# window and its dialogs, a data-access layer); a circle that leaves its folder fails.
SHARED_UNIT_FOLDERS = [
    "platform/db", "platform/fib", "foundation/charsets", "foundation/locale",
    "foundation/storing", "widgets/grid", "sqlparse/grammar", "sqlparse/script",
    "metamodel/core", "ibmodel", "shell", "sqleditor", "dataview/grid", "dataview/run",
]

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))

with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
    m = re.search(r"set\(HARLOCK_FOLDERS\s+([^)]*)\)", f.read())
if not m:
    sys.exit("check-includes: no HARLOCK_FOLDERS list in CMakeLists.txt")
order = {folder: rank for rank, folder in enumerate(m.group(1).split())}



def folder_of(path):
    """The listed folder a path lies in; a nested entry (settings/dialogs) wins over its parent."""
    best = None
    for folder in order:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


include_re = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
uses = {}  # unit -> {unit: first including file}
header_uses = {}  # header -> {header: where}
faults = []
for folder in order:
    top = os.path.join(root, folder)
    for dirpath, _, files in os.walk(top):
        for name in files:
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp", ".c"):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            if folder_of(rel) != folder:
                continue
            unit = os.path.join(os.path.relpath(dirpath, root), stem)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for line_no_text in include_re.finditer(text):
                target = line_no_text.group(1)
                line = text.count("\n", 0, line_no_text.start()) + 1
                first = folder_of(target)
                if first is not None and order[first] > order[folder]:
                    faults.append(f"{rel}:{line}: {folder}/ includes {target} of the higher library {first}/")
                if first is not None and ext == ".h":
                    header_uses.setdefault(rel, {}).setdefault(target, f"{rel}:{line}")
                if first is not None and target.endswith(".h"):
                    used = os.path.splitext(target)[0]
                    if used != unit:
                        uses.setdefault(unit, {}).setdefault(used, f"{rel}:{line}")

# Circles: the strongly connected components of more than one node (Tarjan, iterative).
def circles_of(graph):
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, {})))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    component.append(top)
                    if top == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def shared_folder(unit):
    return next((f for f in SHARED_UNIT_FOLDERS if unit == f or unit.startswith(f + "/")), None)


def describe(kind, component, graph):
    members = set(component)
    edges = [f"  {a} -> {b} ({where})" for a in component for b, where in sorted(graph.get(a, {}).items()) if b in members]
    return f"{kind} circle between " + ", ".join(component) + ":\n" + "\n".join(edges)


for component in circles_of(header_uses):
    faults.append(describe("header", component, header_uses))
for component in circles_of(uses):
    folders = {shared_folder(unit) for unit in component}
    if len(folders) == 1 and None not in folders:
        continue
    faults.append(describe("unit", component, uses))

qt_verify_re = re.compile(r"\bQ(?:TRY_[A-Z_]+|VERIFY[A-Z0-9_]*|COMPARE)\s*\(")
for folder in ("tests", "bench"):
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, text in enumerate(f, 1):
                    if qt_verify_re.search(text) and not text.lstrip().startswith("//"):
                        rel = os.path.relpath(path, root)
                        faults.append(f"{rel}:{number}: Qt test macro under gtest fails quietly; use tests/support/Eventually.h")

for fault in faults:
    print(fault, file=sys.stderr)
sys.exit(1 if faults else 0)
