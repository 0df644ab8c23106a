#!/usr/bin/env python3
"""Draws the folder graph of the sources from their #include "..." lines and
reports circles and arrows that run the wrong way.

The program and its libraries stand in floors (FLOORS below, ground first): a
folder may include its own files and those of folders on lower floors, never
one on its own floor or above. Tests, benchmarks, fuzz targets and tools
stand above everything and may include anything.

    scripts/include-graph.py            the arrows, then the findings
    scripts/include-graph.py --dot F    also the graph as Graphviz text in F

Exits 1 when it finds a circle or a wrong-way arrow, 0 otherwise.
"""

import argparse
import collections
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Ground first. A folder not named here is no part of the program and may
# include anything.
FLOORS = [
    ["MTools", "MCrypt"],
    ["MTools/vcard", "MGraphX", "QMRequest", "QMWebView"],
    ["QMWidgets/frame"],
    ["QMWidgets/dialogs"],
    ["QMWidgets/reminders", "QMWidgets/promotion", "QMWidgets/widgets", "QMWidgets/cssedit",
     "QMWidgets/controls", "QMWidgets/settings", "QMWidgets/window"],
    ["QMWidgets/appdialogs"],
    ["QMWidgets/tools"],
    ["QMWidgets/tools/demo"],
    ["app/photos"],
    ["app/nodes"],
    ["app/flow", "app/batch"],
    ["app/window"],
    ["app"],
]
RANK = {folder: rank for rank, floor in enumerate(FLOORS) for folder in floor}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_DIRS = ("app", "libs/cpp", "tests", "benchmarks", "fuzz", "tools")


def folder_of(path):
    """The graph's node for a file, a path relative to the root."""
    parts = path.split("/")
    if parts[0] == "libs":
        library = parts[2]
        if library == "QMWidgets" and len(parts) > 4:
            if parts[3] == "tools" and len(parts) > 5:
                return "QMWidgets/tools/" + parts[4]
            return "QMWidgets/" + parts[3]
        if library == "MTools" and len(parts) > 4:
            return "MTools/" + parts[3]
        return library
    if parts[0] == "app":
        return "app/" + parts[1] if len(parts) > 2 else "app"
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def source_files():
    listed = subprocess.run(
        ["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", *SOURCE_DIRS],
        cwd=ROOT, capture_output=True, text=True, check=True).stdout.split()
    return sorted(p for p in listed if p.endswith((".h", ".cpp")) and os.path.isfile(os.path.join(ROOT, p)))


def resolver(files):
    """Finds the file an include names: beside the including file first,
    then any file whose path ends with the name (headers have unique names,
    so "nodes/BaseNode.h" and "BaseNode.h" each name one file)."""
    known = set(files)
    by_suffix = collections.defaultdict(list)
    for path in files:
        parts = path.split("/")
        for start in range(len(parts)):
            by_suffix["/".join(parts[start:])].append(path)

    def resolve(including, name):
        beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
        if beside in known:
            return beside
        found = by_suffix.get(name, [])
        return found[0] if len(found) == 1 else None

    return resolve


def circles(edges):
    """Strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dot", help="write the folder graph as Graphviz text to this file")
    args = parser.parse_args()

    files = source_files()
    resolve = resolver(files)
    arrows = collections.defaultdict(list)  # (from, to) -> ["file:line -> include"]
    for path in files:
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(path, match.group(1))
                if target is None:
                    continue  # generated (moc, configured headers) or Qt's
                source_folder, target_folder = folder_of(path), folder_of(target)
                if source_folder != target_folder:
                    arrows[(source_folder, target_folder)].append(f"{path}:{number} -> {match.group(1)}")

    edges = collections.defaultdict(set)
    for source_folder, target_folder in arrows:
        edges[source_folder].add(target_folder)
        edges.setdefault(target_folder, set())

    print("Folder graph (arrow: includes; number of include lines):")
    for (source_folder, target_folder), where in sorted(arrows.items()):
        print(f"  {source_folder} -> {target_folder}  {len(where)}")

    wrong = []
    for (source_folder, target_folder), where in sorted(arrows.items()):
        if source_folder not in RANK:
            continue
        if target_folder not in RANK:
            wrong.append((source_folder, target_folder, "a folder outside the floors", where))
        elif RANK[target_folder] > RANK[source_folder]:
            wrong.append((source_folder, target_folder, "upward", where))
        elif RANK[target_folder] == RANK[source_folder]:
            wrong.append((source_folder, target_folder, "sideways on one floor", where))

    unplaced = sorted({f for pair in arrows for f in pair
                       if f not in RANK and (f.startswith("app") or f.startswith("QMWidgets/")
                                             or not f.split("/")[0] in ("tests", "benchmarks", "fuzz", "tools"))})

    found = circles(edges)
    print()
    print("Circles:", "none" if not found else "")
    for component in found:
        print("  " + " <-> ".join(component))
    print("Wrong-way arrows:", "none" if not wrong else "")
    for source_folder, target_folder, kind, where in wrong:
        print(f"  {source_folder} -> {target_folder} ({kind}):")
        for line in where:
            print("    " + line)
    if unplaced:
        print("Program folders on no floor (add them to FLOORS):", ", ".join(unplaced))

    if args.dot:
        with open(args.dot, "w", encoding="utf-8") as dot:
            dot.write("digraph includes {\n  rankdir=BT;\n")
            for (source_folder, target_folder), where in sorted(arrows.items()):
                dot.write(f'  "{source_folder}" -> "{target_folder}" [label="{len(where)}"];\n')
            dot.write("}\n")

    return 1 if found or wrong or unplaced else 0


if __name__ == "__main__":
    sys.exit(main())
