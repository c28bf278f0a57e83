#!/usr/bin/env python3
"""Checks the include graph of the libraries.

Prints the layer table (each library folder with its layer: its place in HARLOCK_FOLDERS
of the top CMakeLists.txt, lowest first, and the libraries of ours it links), then fails on
- an include from a lower library's folder into a higher one;
- a circle of headers (a header that, through others, includes itself);
- a circle between units (a unit is a .h/.cpp pair; unit A uses unit B when a file
  of A includes B's header) that is not part of one of the circles of units listed in
  tools/include-circles.txt (the circles of today, whose classes use each other both ways
  as one design: a model and its parts, a window and its dialogs, a data-access layer);
- Qt's QTRY_/QVERIFY/QCOMPARE macros in tests/ or bench/: under gtest a failing one
  returns from the test quietly (use tests/support/Eventually.h).
Prints each fault and exits 1; exits 0 on a clean tree.
    tools/check-includes.py [source root] [--circles FILE] [--record] [--quiet]
--record writes the unit circles of the tree into the circles file (after a circle was
broken, to keep it from coming back; never to let a new one in).
"""
import os
import re
import sys

args = sys.argv[1:]
record = "--record" in args
quiet = "--quiet" in args
args = [a for a in args if a not in ("--record", "--quiet")]
circles_file = None
if "--circles" in args:
    at = args.index("--circles")
    if at + 1 >= len(args):
        sys.exit("check-includes: --circles takes a file")
    circles_file = args[at + 1]
    del args[at:at + 2]
root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
if circles_file is None:
    circles_file = os.path.join(root, "tools", "include-circles.txt")

with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
    m = re.search(r"set\(HARLOCK_FOLDERS\s+([^)]*)\)", f.read())
if not m:
    sys.exit("check-includes: no HARLOCK_FOLDERS list in CMakeLists.txt")
order = {folder: rank for rank, folder in enumerate(m.group(1).split())}


def library_of(folder):
    """The library a folder's CMakeLists.txt declares and the libraries of ours it links."""
    path = os.path.join(root, folder, "CMakeLists.txt")
    if not os.path.exists(path):
        return "(no folder yet)", []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lib = re.search(r"harlock_library\(\s*([\w/]+)((?:[^()]|\([^()]*\))*)\)", text)
    if not lib:
        return "", []
    name = "harlock_" + lib.group(1).replace("/", "_")
    links = [d[len("harlock_"):] for d in re.findall(r"\bharlock_\w+", lib.group(2))]
    return name, links


def print_layers():
    rows = [("layer", "folder", "library", "links (of ours)")]
    for folder, rank in sorted(order.items(), key=lambda item: item[1]):
        name, links = library_of(folder)
        rows.append((str(rank), folder + "/", name, " ".join(links)))
    widths = [max(len(row[i]) for row in rows) for i in range(3)]
    for row in rows:
        print(("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row[:3])) + "  " + row[3]).rstrip())


if not quiet and not record:
    print_layers()

def folder_of(path):
    """The listed folder a path lies in; a nested entry wins over its parent."""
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


def read_circles(path):
    """The listed circles: blocks of unit lines, a blank line between two."""
    listed, current = [], set()
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("#"):
                    continue
                if not line:
                    if current:
                        listed.append(current)
                    current = set()
                    continue
                current.add(line)
    if current:
        listed.append(current)
    return listed


def describe(kind, component, graph):
    members = set(component)
    edges = [f"  {a} -> {b} ({where})" for a in component for b, where in sorted(graph.get(a, {}).items()) if b in members]
    return f"{kind} circle between " + ", ".join(component) + ":\n" + "\n".join(edges)


for component in circles_of(header_uses):
    faults.append(describe("header", component, header_uses))
unit_circles = circles_of(uses)
if record:
    with open(circles_file, "w", encoding="utf-8") as f:
        f.write("# The circles of units that tools/check-includes.py lets pass: one block of units a\n"
                "# circle, a blank line between two. A circle of units outside one block fails.\n"
                "# Written by tools/check-includes.py --record; shrink it, never grow it.\n")
        for component in unit_circles:
            f.write("\n" + "\n".join(component) + "\n")
    print(f"{len(unit_circles)} circles written to {circles_file}")
else:
    listed = read_circles(circles_file)
    for component in unit_circles:
        if any(set(component) <= circle for circle in listed):
            continue
        faults.append(describe("unit", component, uses) +
                      f"\n  (not a circle listed in {os.path.relpath(circles_file, root)}: break it)")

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
