#!/usr/bin/env python3
"""Fails when the runtime's core includes or links a toolkit: GTK, GDK (gdk-pixbuf is allowed), WebKit, libsoup, X11.

Arguments: the core's source folder, the public header folder, the core target's link libraries (;-separated).
"""
import pathlib
import re
import sys

FORBIDDEN_INCLUDE = re.compile(r'#\s*include\s*[<"]\s*(gtk/|gdk/|webkit2?/|libsoup/|X11/|jsc/|JavaScriptCore/)')
FORBIDDEN_LINK = re.compile(r"GTK|WEBKIT|SOUP|X11|XTST|gtk|webkit|soup|X11")


def main(core_dir: str, include_dir: str, links: str) -> int:
    problems = []
    for folder in (core_dir, include_dir):
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix not in (".cpp", ".hpp", ".h"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                if FORBIDDEN_INCLUDE.search(line):
                    problems.append(f"{path}:{number}: {line.strip()}")
    for lib in filter(None, links.split(";")):
        if FORBIDDEN_LINK.search(lib):
            problems.append(f"rt_core links {lib}")
    for problem in problems:
        print(problem)
    if not problems:
        print(f"the core in {core_dir} includes and links no toolkit")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
