#!/usr/bin/env python3
"""Keeps the source folders layered: a folder includes only headers of its own
folder and of the layers below it.

  Lib/Base
  Lib/SQLite, Framework, Converter            (independent of one another)
  Skins/Data
  Skins/Engine/Core
  Skins/Engine/Forms
  Skins/Engine/Menus, Skins/Engine/Hints      (independent of one another)
  Skins/Engine/Controls, Skins/Engine/ToolBar (independent of one another)
  Skins/Engine (its top folder)
  Common, CommonGUI, Wizard, Components       (the application's modules)
  Program

tests/ and bench/ may include anything. Headers are included by bare name
("Strings.h") and found through the targets' include folders, so a header's
name must be unique in the source tree. A folder of code that is not in the
table fails too, so that a new folder is given its place.

Usage: tools/check-layers.py [root]   (prints the faults, exits 1 on any)
"""
import os
import re
import subprocess
import sys

# Folder -> (layer, whether the folders of its layer may include one another).
LAYERS = {
    "Lib/Base": (0, False),
    "Lib/SQLite": (1, False),
    "Framework": (1, False),
    "Converter": (1, False),
    "Skins/Data": (2, False),
    "Skins/Engine/Core": (3, False),
    "Skins/Engine/Forms": (4, False),
    "Skins/Engine/Menus": (5, False),
    "Skins/Engine/Hints": (5, False),
    "Skins/Engine/Controls": (6, False),
    "Skins/Engine/ToolBar": (6, False),
    "Skins/Engine": (7, False),
    "Common": (8, True),
    "CommonGUI": (8, True),
    "Wizard": (8, True),
    "Components": (8, True),
    "Program": (9, False),
}
FREE = ("tests/", "bench/")
SOURCE = re.compile(r"\.(h|hpp|c|cpp|inl)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(path):
    """The layered folder a path lies in (the longest match), or None."""
    best = None
    for folder in LAYERS:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def may_include(source, header):
    if source == header:
        return True
    (s_layer, s_shares), (h_layer, _) = LAYERS[source], LAYERS[header]
    return h_layer < s_layer or (h_layer == s_layer and s_shares)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    files = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                           check=True, capture_output=True, text=True).stdout.split()
    files = [f for f in files if SOURCE.search(f) and os.path.exists(os.path.join(root, f))]
    faults = []

    headers = {}
    for f in files:
        if f.startswith(FREE) or not f.endswith((".h", ".hpp", ".inl")):
            continue
        headers.setdefault(os.path.basename(f), []).append(f)
    for name, places in sorted(headers.items()):
        if len(places) > 1:
            faults.append(f"{name}: one header name in several folders: {', '.join(places)}")

    for f in files:
        if f.startswith(FREE) or f.startswith("cmake/"):
            continue
        source = folder_of(f)
        if source is None:
            faults.append(f"{f}: its folder has no layer in tools/check-layers.py")
            continue
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                places = headers.get(os.path.basename(m.group(1)))
                if not places:
                    continue  # a system or third-party header
                header = folder_of(places[0])
                if header is not None and not may_include(source, header):
                    faults.append(f"{f}:{number}: {source} includes {places[0]} of {header}, which is not below it")

    for fault in faults:
        print(fault)
    if faults:
        print(f"layers: {len(faults)} fault(s)")
        return 1
    print("layers: every folder includes only its own and lower layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
