#!/usr/bin/env python3
"""Resolves the permission tables and this application's capabilities into the runtime's ACL table (C++ source).

Usage: generate_acl.py PERMISSIONS.json CAPABILITIES.json OUT.cpp
Any unknown reference, duplicate identifier or malformed entry stops the build with a message naming it.
"""
import json
import sys


class AclError(Exception):
    pass


def kebab(command):
    return command.replace("_", "-")


class Tables:
    def __init__(self, doc):
        self.tables = {}
        for name, raw in doc["tables"].items():
            self.tables[name] = self._load_table(name, raw)

    def _load_table(self, name, raw):
        perms = {}

        def add(ident, value):
            if ident in perms:
                raise AclError(f"{name}: duplicate permission identifier {ident}")
            perms[ident] = value

        commands = raw.get("commands", [])
        if len(set(commands)) != len(commands):
            raise AclError(f"{name}: duplicate command in list")
        for command in commands:
            if not command or "|" in command or " " in command:
                raise AclError(f"{name}: malformed command name {command!r}")
            add("allow-" + kebab(command), {"kind": "leaf", "allow": [command], "deny": [], "scope": None})
            add("deny-" + kebab(command), {"kind": "leaf", "allow": [], "deny": [command], "scope": None})
        for ident, scope in raw.get("scopes", {}).items():
            for side in scope:
                if side not in ("allow", "deny"):
                    raise AclError(f"{name}:{ident}: unknown scope side {side}")
                for value in scope[side]:
                    path = value.get("path") if isinstance(value, dict) else None
                    if not isinstance(path, str) or not path.startswith("$"):
                        raise AclError(f"{name}:{ident}: scope value needs a path starting with a base folder")
            add(ident, {"kind": "leaf", "allow": [], "deny": [],
                        "scope": {"allow": [v["path"] for v in scope.get("allow", [])],
                                  "deny": [v["path"] for v in scope.get("deny", [])]}})
        for ident, members in raw.get("sets", {}).items():
            add(ident, {"kind": "set", "members": list(members)})
        default = raw.get("default", [])
        if default == "all-allow":
            default = ["allow-" + kebab(c) for c in commands]
        add("default", {"kind": "set", "members": list(default)})
        return {"plugin": raw.get("plugin"), "scoped": bool(raw.get("scoped", False)), "perms": perms}

    def expand(self, reference, trail=()):
        """Returns the leaf permissions a reference stands for, as (table name, permission id, leaf) in order."""
        if reference in trail:
            raise AclError("permission cycle: " + " -> ".join(trail + (reference,)))
        table_name, sep, ident = reference.rpartition(":")
        if not sep or table_name not in self.tables:
            raise AclError(f"unknown permission table in {reference!r}")
        perm = self.tables[table_name]["perms"].get(ident)
        if perm is None:
            raise AclError(f"unknown permission {reference!r}")
        if perm["kind"] == "leaf":
            return [(table_name, ident, perm)]
        leaves = []
        for member in perm["members"]:
            full = member if ":" in member else f"{table_name}:{member}"
            leaves.extend(self.expand(full, trail + (reference,)))
        return leaves


def resolve(permissions_doc, capabilities_doc):
    tables = Tables(permissions_doc)
    allowed, denied = {}, {}
    command_scopes, global_scopes = {}, {}
    for cap in capabilities_doc["capabilities"]:
        windows = list(cap.get("windows", []))
        webviews = list(cap.get("webviews", []))
        if not windows and not webviews:
            raise AclError(f"capability {cap.get('identifier')}: names no window and no web view")
        for pattern in windows + webviews:
            if not isinstance(pattern, str) or not pattern:
                raise AclError(f"capability {cap.get('identifier')}: empty label pattern")
        local = bool(cap.get("local", True))
        for reference in cap["permissions"]:
            for table_name, ident, leaf in tables.expand(reference):
                table = tables.tables[table_name]
                plugin = table["plugin"]
                if plugin is None:
                    raise AclError(f"{table_name}: holds a permission but names no plugin")
                scope_id = None
                if leaf["scope"] is not None:
                    if leaf["allow"] or leaf["deny"]:
                        scope_id = f"{table_name}:{ident}"
                        command_scopes[scope_id] = leaf["scope"]
                    else:
                        merged = global_scopes.setdefault(plugin, {"allow": [], "deny": []})
                        merged["allow"] += [p for p in leaf["scope"]["allow"] if p not in merged["allow"]]
                        merged["deny"] += [p for p in leaf["scope"]["deny"] if p not in merged["deny"]]
                if table["scoped"]:
                    global_scopes.setdefault(plugin, {"allow": [], "deny": []})
                entry = {"local": local, "windows": windows, "webviews": webviews, "scope": scope_id}
                for command in leaf["allow"]:
                    allowed.setdefault(f"plugin:{plugin}|{command}", []).append(entry)
                for command in leaf["deny"]:
                    denied.setdefault(f"plugin:{plugin}|{command}", []).append(entry)
    return allowed, denied, command_scopes, global_scopes


def cxx_string(text):
    return json.dumps(text)  # JSON string escapes are valid C++ for these ASCII texts


def cxx_list(items):
    return "{" + ", ".join(cxx_string(i) for i in items) + "}"


def cxx_grant(entry):
    context = "rt::ExecutionContext::Local" if entry["local"] else "rt::ExecutionContext::Remote"
    scope = f"std::optional<std::string>({cxx_string(entry['scope'])})" if entry["scope"] else "std::nullopt"
    return f"rt::AclGrant{{{context}, {cxx_list(entry['windows'])}, {cxx_list(entry['webviews'])}, {scope}}}"


def emit(allowed, denied, command_scopes, global_scopes):
    out = ["// Generated by manifest/acl/generate_acl.py from permissions.json and capabilities.json. Do not edit.",
           '#include "acl_table.hpp"', "", "#include <optional>", "#include <string>", "",
           "rt::AclTable varnu_acl_table() {", "  rt::AclTable table;"]
    for name, source in (("allowed", allowed), ("denied", denied)):
        for key in sorted(source):
            grants = ", ".join(cxx_grant(e) for e in source[key])
            out.append(f"  table.{name}.emplace({cxx_string(key)}, std::vector<rt::AclGrant>{{{grants}}});")
    for name, source in (("command_scopes", command_scopes), ("global_scopes", global_scopes)):
        for key in sorted(source):
            scope = source[key]
            out.append(f"  table.{name}.emplace({cxx_string(key)}, rt::AclScope{{{cxx_list(scope['allow'])}, "
                       f"{cxx_list(scope['deny'])}}});")
    out += ["  return table;", "}", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            permissions_doc = json.load(f)
        with open(argv[2], encoding="utf-8") as f:
            capabilities_doc = json.load(f)
        text = emit(*resolve(permissions_doc, capabilities_doc))
    except (AclError, OSError, ValueError, KeyError, TypeError) as error:
        print(f"generate_acl: {error}", file=sys.stderr)
        return 1
    with open(argv[3], "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
