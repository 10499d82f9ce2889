#!/usr/bin/env python3
"""Fails when the runtime's core includes or links a toolkit: GTK, GDK (gdk-pixbuf is allowed), WebKit, libsoup, X11;
or when the core, or a public header of the core, includes a public header of another layer.

Arguments: the core's source folder, the public header folder, the core target's link libraries (;-separated).
"""
import pathlib
import re
import sys

FORBIDDEN_INCLUDE = re.compile(r'#\s*include\s*[<"]\s*(gtk/|gdk/|webkit2?/|libsoup/|X11/|jsc/|JavaScriptCore/)')
FORBIDDEN_LINK = re.compile(r"GTK|WEBKIT|SOUP|X11|XTST|gtk|webkit|soup|X11")
# Public headers implemented by the GTK backend (gtk/) or by the HTTP client (http/); every other one is the core's.
OTHER_LAYERS = {"app.hpp", "http.hpp", "plugins.hpp", "shortcut_x11.hpp", "tray.hpp", "window.hpp"}
PUBLIC_INCLUDE = re.compile(r'#\s*include\s*"runtime/([^"]+)"')


def main(core_dir: str, include_dir: str, links: str) -> int:
    problems = []
    for folder in (core_dir, include_dir):
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix not in (".cpp", ".hpp", ".h"):
                continue
            core_file = folder == core_dir or path.name not in OTHER_LAYERS
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                if FORBIDDEN_INCLUDE.search(line):
                    problems.append(f"{path}:{number}: {line.strip()}")
                public = PUBLIC_INCLUDE.search(line)
                if core_file and public and public.group(1) in OTHER_LAYERS:
                    problems.append(f"{path}:{number}: a header of another layer: {line.strip()}")
    for lib in filter(None, links.split(";")):
        if FORBIDDEN_LINK.search(lib):
            problems.append(f"rt_core links {lib}")
    for problem in problems:
        print(problem)
    if not problems:
        print(f"the core in {core_dir} includes and links no toolkit and no header of another layer")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
