#!/usr/bin/env python3
"""Faults in the permission data must stop the build with a message, never produce a table."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else None

BASE_TABLES = {
    "core:window": {"plugin": "window", "commands": ["set_title", "title"], "default": ["allow-title"]},
    "shell": {"plugin": "shell", "commands": ["open"], "default": ["allow-open"]},
}


def capability(perms, windows=("main",)):
    return {"capabilities": [{"identifier": "c", "windows": list(windows), "local": True, "permissions": perms}]}


class GeneratorTest(unittest.TestCase):
    def run_generator(self, tables, caps):
        with tempfile.TemporaryDirectory() as tmp:
            paths = [os.path.join(tmp, n) for n in ("p.json", "c.json", "out.cpp")]
            with open(paths[0], "w") as f:
                json.dump({"tables": tables}, f)
            with open(paths[1], "w") as f:
                json.dump(caps, f)
            proc = subprocess.run([sys.executable, GENERATOR, *paths], capture_output=True, text=True)
            out = open(paths[2]).read() if os.path.exists(paths[2]) else None
            return proc.returncode, proc.stderr, out

    def test_resolves_defaults_and_single_permissions(self):
        code, err, out = self.run_generator(BASE_TABLES, capability(["core:window:default", "core:window:allow-set-title",
                                                                     "shell:default", "shell:allow-open"]))
        self.assertEqual(code, 0, err)
        self.assertIn('"plugin:window|title"', out)
        self.assertIn('"plugin:window|set_title"', out)
        open_line = next(l for l in out.splitlines() if '"plugin:shell|open"' in l)
        self.assertEqual(open_line.count("rt::AclGrant{"), 2)

    def test_faults_stop_the_build(self):
        cycle = dict(BASE_TABLES, loop={"plugin": "loop", "commands": [], "sets": {"a": ["b"], "b": ["a"]}})
        dup = {"t": {"plugin": "t", "commands": ["x", "x"]}}
        bad_scope = {"fs": {"plugin": "fs", "commands": [], "scopes": {"s": {"allow": [{"path": "/abs"}]}}}}
        cases = [
            ("unknown permission", BASE_TABLES, capability(["core:window:allow-hidee"]), "unknown permission"),
            ("unknown table", BASE_TABLES, capability(["nope:default"]), "unknown permission table"),
            ("cycle", cycle, capability(["loop:a"]), "cycle"),
            ("duplicate command", dup, capability(["t:default"]), "duplicate"),
            ("scope without base folder", bad_scope, capability(["fs:s"]), "base folder"),
            ("no window", BASE_TABLES, capability(["shell:default"], windows=()), "names no window"),
        ]
        for name, tables, caps, message in cases:
            with self.subTest(name):
                code, err, out = self.run_generator(tables, caps)
                self.assertNotEqual(code, 0)
                self.assertIn(message, err)
                self.assertIsNone(out)


if __name__ == "__main__":
    unittest.main()
