#!/usr/bin/env python3
"""Include cycles among the application's classes.

A class is a header and every source of it (CGIFDoc.h, CGIFDoc.cpp and CGIFDocSave.cpp …). Class A
depends on class B when A's header or one of its sources includes B's header. Prints the strongly connected groups of more
than one class, largest first, with the folders they span.

  include-cycles.py [--tree DIR] [--max-cycle N] [--actions-free] [--document-free] [--folder-rules]

--max-cycle N    exit 1 when the largest group has more than N classes
--actions-free   exit 1 when a group holds a class of application/actions
--document-free  exit 1 when a group holds a class of application/document (a command row that
                 the document reaches and that includes the document back makes one)
--folder-rules  exit 1 when a file includes from a folder its own may not (application/README.md)
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"(application/[^"]+\.h)"', re.M)


def classes(tree):
    """{class name: [files]} of application/: a header and every source of the class — the source of
    the same name and those named after it with a part added (CGIFDocSave.cpp is CGIFDoc's,
    CKinoloopAppPrefs.cpp CKinoloopApp's; the longest such name wins). A source with neither (a group
    of command rows, KLEditCommands.cpp) is counted as the table's that declares it: the header of its
    own folder, among those it includes, that names it (KLDocCommand.h). A source no header names
    (main.cpp) stands alone: nothing includes it, so it is in no cycle."""
    files = {}
    for folder, _, names in os.walk(os.path.join(tree, "application")):
        for name in sorted(names):
            stem, ext = os.path.splitext(name)
            if ext in (".h", ".cpp"):
                files.setdefault(stem, []).append(os.path.relpath(os.path.join(folder, name), tree))
    headers = {stem for stem, paths in files.items() if any(p.endswith(".h") for p in paths)}
    members = {}
    for stem, paths in sorted(files.items()):
        owner = stem
        if stem not in headers:
            owner = max((h for h in headers if stem.startswith(h)), key=len, default=None)
        if owner is None:
            owner = table_of(tree, stem, paths) or stem
        members.setdefault(owner, []).extend(paths)
    return members


def table_of(tree, stem, paths):
    """The header (its stem) that declares a source with no header of its own: one of its own folder
    that the source includes and that names the source's stem as a word; None when none does."""
    named = re.compile(r"\b" + re.escape(stem) + r"\b")
    for path in paths:
        folder = os.path.dirname(path)
        with open(os.path.join(tree, path), encoding="utf-8") as f:
            included = INCLUDE.findall(f.read())
        for header in included:
            if os.path.dirname(header) != folder:
                continue
            with open(os.path.join(tree, header), encoding="utf-8") as f:
                if named.search(f.read()):
                    return os.path.splitext(os.path.basename(header))[0]
    return None


# What each folder of application/ may include from the others (application/README.md).
ALL = {"app", "commands", "actions", "document", "dialogs", "windows", "controls"}
FOLDER_RULES = {
    "app": ALL,
    "commands": {"actions", "app", "controls", "dialogs", "document"},
    "actions": {"app", "dialogs", "document"},
    "document": {"app"},
    "dialogs": {"actions", "app", "controls", "document"},
    "windows": {"actions", "app", "controls", "dialogs", "document"},
    "controls": {"actions", "app", "dialogs", "document", "windows"},
}
FOLDER_INCLUDE = re.compile(r'^\s*#\s*include\s+"application/([^/"]+)/', re.M)


def folder_breaches(tree):
    """[(file, folder it may not include)] over application/'s folders."""
    breaches = []
    for own, allowed in sorted(FOLDER_RULES.items()):
        folder = os.path.join(tree, "application", own)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for other in FOLDER_INCLUDE.findall(f.read()):
                    if other != own and other not in allowed:
                        breaches.append((os.path.relpath(path, tree), other))
    return breaches


def graph(tree, members):
    by_header = {}
    for name, files in members.items():
        for path in files:
            if path.endswith(".h"):
                by_header[path] = name
    edges = {name: set() for name in members}
    for name, files in members.items():
        for path in files:
            with open(os.path.join(tree, path), encoding="utf-8") as f:
                for included in INCLUDE.findall(f.read()):
                    target = by_header.get(included)
                    if target is not None and target != name:
                        edges[name].add(target)
    return edges


def strongly_connected(edges):
    """Tarjan's algorithm, iterative."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    groups = []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                groups.append(sorted(group))
    return groups


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tree", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--max-cycle", type=int)
    parser.add_argument("--actions-free", action="store_true")
    parser.add_argument("--document-free", action="store_true")
    parser.add_argument("--folder-rules", action="store_true")
    args = parser.parse_args()

    members = classes(args.tree)
    edges = graph(args.tree, members)
    groups = sorted((g for g in strongly_connected(edges) if len(g) > 1), key=len, reverse=True)
    folder = {name: os.path.basename(os.path.dirname(files[0])) for name, files in members.items()}
    for group in groups:
        spans = sorted({folder[name] for name in group})
        print(f"{len(group)} classes ({', '.join(spans)}): {' '.join(group)}")
    if not groups:
        print("no include cycle")

    failed = False
    largest = len(groups[0]) if groups else 0
    if args.max_cycle is not None and largest > args.max_cycle:
        print(f"the largest cycle has {largest} classes; at most {args.max_cycle} allowed", file=sys.stderr)
        failed = True
    for flag, kept_out in ((args.actions_free, "actions"), (args.document_free, "document")):
        if not flag:
            continue
        for group in groups:
            through = [name for name in group if folder[name] == kept_out]
            if through:
                print(f"a cycle runs through the {kept_out}: {' '.join(through)}", file=sys.stderr)
                failed = True
    if args.folder_rules:
        for path, other in folder_breaches(args.tree):
            print(f"{path} includes from application/{other}/, which its folder may not", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
