#!/usr/bin/env python3
"""Keeps the bare kind numbers of the libraries from growing.

Counts, per source file of the library folders (HARLOCK_FOLDERS of the top CMakeLists.txt):
- `case N:` labels whose value is a number, decimal or hex (`case 0x1E:`);
- `return N;` in a kind, type or class getter (a function whose name ends in Kind, Type,
  Class or Kinds, such as `GetObjectKind() const { return 12; }`);
- comparisons of a kind, type or class value with a number (`Kind == 3`,
  `GetNodeKind() != 12`, `3 == kind`, `ObjectType() >= 100`).
Comments and string literals are skipped. A file fails when it counts more than its line in
tools/numbers-baseline.txt (a file without a line: 0). Name the numbers (an enumeration)
instead of raising the baseline.

    tools/check-numbers.py [--root DIR] [--baseline FILE]   check; exits 1 on a file over its line
    tools/check-numbers.py --lower                          write the baseline again with every
                                                            count that fell (none is raised)
    tools/check-numbers.py --total                          print the total and the baseline's
"""
import argparse
import os
import re
import sys

KIND_WORDS = r"(?:Kind|Type|Class|Kinds|kind|type)"
KINDISH = re.compile(KIND_WORDS + r"$")
CASE_RE = re.compile(r"\bcase\s+-?(?:0[xX][0-9A-Fa-f]+|\d+)[uUlL]*\s*:")
GETTER_RE = re.compile(KIND_WORDS + r"\s*\([^()]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?\{")
RETURN_RE = re.compile(r"\breturn\s+-?\d+\s*;")
# A comparison with a number; the name compared is read on its left, or on its right.
COMPARE_RE = re.compile(r"(==|!=|<=|>=|<(?![<=])|>(?![>=]))\s*(-?\d+\b)?")
LEFT_NAME_RE = re.compile(r"(\w+)(?:\s*\(\s*\))?\s*$")
LEFT_NUMBER_RE = re.compile(r"(?<![\w.])\d+\s*$")
RIGHT_NAME_RE = re.compile(r"\s*(?:\w+(?:\.|->|::))*(\w+)\b(?!\s*\()")
# Sizes and counts that happen to end in "type" are no kinds.
NOT_KINDS = re.compile(r"\b(?:sizeof|size|count|length)\b", re.I)


SKIPPED_RE = re.compile(
    r'(?=[/R"\'])(?://[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|(?<![\w\'])\'(?:\\.|[^\'\\\n])*\')',
    re.S)


def strip(text):
    """The text without comments and the contents of string and character literals."""
    return SKIPPED_RE.sub(lambda m: '""' if m.group(0)[0] in "R\"'" else " ", text)


def count(text):
    """The bare kind numbers of one file's text."""
    text = strip(text)
    total = len(CASE_RE.findall(text))
    for m in COMPARE_RE.finditer(text):
        before = text[max(0, m.start() - 80):m.start()]
        name = None
        if m.group(2):
            left = LEFT_NAME_RE.search(before)
            name = left and left.group(1)
        elif LEFT_NUMBER_RE.search(before):
            right = RIGHT_NAME_RE.match(text, m.end())
            name = right and right.group(1)
        if name and KINDISH.search(name) and not NOT_KINDS.search(name):
            total += 1
    # Returns inside getters: from a getter's opening brace to its matching close.
    for m in GETTER_RE.finditer(text):
        depth, j = 1, m.end()
        while j < len(text) and depth:
            if text[j] == "{":
                depth += 1
            elif text[j] == "}":
                depth -= 1
            j += 1
        total += len(RETURN_RE.findall(text, m.end(), j))
    return total


def library_folders(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"set\(HARLOCK_FOLDERS\s+([^)]*)\)", f.read())
    if not m:
        sys.exit("check-numbers: no HARLOCK_FOLDERS list in CMakeLists.txt")
    return m.group(1).split() + ["app", "plugins"]


def counts(root):
    result = {}
    seen = set()
    for folder in library_folders(root):
        top = os.path.join(root, folder)
        for dirpath, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if os.path.splitext(name)[1] not in (".h", ".cpp", ".c"):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root)
                if rel in seen:
                    continue
                seen.add(rel)
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                    n = count(f.read())
                if n:
                    result[rel] = n
    return result


def read_baseline(path):
    baseline = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    name, _, value = line.rpartition(" ")
                    baseline[name] = int(value)
    return baseline


def write_baseline(path, baseline):
    with open(path, "w", encoding="utf-8") as f:
        f.write("# Bare kind numbers per file that tools/check-numbers.py allows; lower only.\n")
        f.write("# Total: %d\n" % sum(baseline.values()))
        for name in sorted(baseline):
            f.write("%s %d\n" % (name, baseline[name]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.join(here, ".."))
    parser.add_argument("--baseline")
    parser.add_argument("--lower", action="store_true")
    parser.add_argument("--total", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    baseline_path = args.baseline or os.path.join(root, "tools", "numbers-baseline.txt")
    now = counts(root)
    baseline = read_baseline(baseline_path)
    if args.total:
        print("bare kind numbers: %d (baseline %d)" % (sum(now.values()), sum(baseline.values())))
        return 0
    if args.lower:
        lowered = {name: min(value, now.get(name, 0)) for name, value in baseline.items()}
        lowered = {name: value for name, value in lowered.items() if value}
        write_baseline(baseline_path, lowered)
        print("baseline %d -> %d" % (sum(baseline.values()), sum(lowered.values())))
        return 0
    over = [(name, n, baseline.get(name, 0)) for name, n in sorted(now.items()) if n > baseline.get(name, 0)]
    for name, n, allowed in over:
        print("%s: %d bare kind numbers, %d allowed: name them (an enumeration) instead"
              % (name, n, allowed))
    fallen = sum(1 for name, value in baseline.items() if now.get(name, 0) < value)
    if fallen and not over:
        print("check-numbers: %d files have fewer bare kind numbers than their baseline; "
              "tools/check-numbers.py --lower records it" % fallen)
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
