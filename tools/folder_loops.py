#!/usr/bin/env python3
"""Prints every loop between the folders of ForecastCore/ and Vendrimo/.

An include names a file from its library's root ("Board/BoardService.h"); it is
an edge between two folders of one library when the file it names lies in that
library. Includes of a lower library (the app naming a core file) point down
by construction and are left out. A loop is a strongly connected set of
folders; each is printed with the includes that close it. Exit status 1 when
there is one, so the check can run from a script.

    tools/folder_loops.py [root] [--graph]
"""
import collections
import os
import re
import sys

LIBRARIES = ("ForecastCore", "Vendrimo")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"]+)"')


def folder_edges(library_root):
    edges = collections.defaultdict(lambda: collections.defaultdict(list))
    for directory, _, files in os.walk(library_root):
        relative = os.path.relpath(directory, library_root)
        if relative == ".":
            continue
        folder = relative.split(os.sep)[0]
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(directory, name), encoding="utf-8") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    named = os.path.join(library_root, target, match.group(2))
                    if target != folder and os.path.exists(named):
                        edges[folder][target].append(f"{relative}/{name} includes {target}/{match.group(2)}")
    return edges


def strongly_connected(nodes, edges):
    # Tarjan's algorithm; the graphs hold a dozen folders.
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for successor in edges.get(node, {}):
            if successor not in index:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            found.append(sorted(component))

    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return found


def layers(nodes, edges):
    # Longest path to a folder that includes nothing: the order ARCHITECTURE.md states.
    depth = {}

    def height(node):
        if node not in depth:
            depth[node] = 0
            depth[node] = 1 + max((height(s) for s in edges.get(node, {})), default=-1)
        return depth[node]

    for node in nodes:
        height(node)
    return sorted(nodes, key=lambda n: (-depth[n], n)), depth


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    loops = 0
    for library in LIBRARIES:
        library_root = os.path.join(root, library)
        nodes = sorted(d for d in os.listdir(library_root) if os.path.isdir(os.path.join(library_root, d)))
        edges = folder_edges(library_root)
        for component in strongly_connected(nodes, edges):
            if len(component) < 2:
                continue
            loops += 1
            print(f"{library}: loop between {', '.join(component)}")
            for a in component:
                for b in component:
                    for include in edges[a].get(b, []):
                        print(f"    {include}")
        if "--graph" in sys.argv and loops == 0:
            order, depth = layers(nodes, edges)
            print(f"{library}: " + " > ".join(f"{n}({depth[n]})" for n in order))
            for a in order:
                if edges[a]:
                    print(f"    {a} -> " + ", ".join(sorted(edges[a])))
    if loops == 0:
        print("no folder loops")
    return 1 if loops else 0


if __name__ == "__main__":
    sys.exit(main())
