#!/usr/bin/env python3
"""Generates `build_app_context` (C++) from the source manifest and its icons.

usage: generate_manifest.py <app.json> <repo root> <output.cpp>

Icons are decoded here, at build time, into RGBA pixels. Standard library only.
"""
import json
import struct
import sys
import zlib
from pathlib import Path


class ManifestError(Exception):
    pass


def decode_png(data):
    """Returns (width, height, rgba bytes) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ManifestError("not a PNG file")
    pos = 8
    idat = b""
    width = height = None
    channels = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, color, _comp, _filt, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color not in (2, 6) or interlace != 0:
                raise ManifestError("only 8-bit RGB/RGBA non-interlaced PNGs are supported")
            channels = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if width is None:
        raise ManifestError("PNG without a header")
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ManifestError("PNG data has the wrong size")
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
            elif f != 0:
                raise ManifestError("unknown PNG filter %d" % f)
        prev = line
        if channels == 4:
            out += line
        else:
            for i in range(0, stride, 3):
                out += line[i:i + 3] + b"\xff"
    return width, height, bytes(out)


def cstr(text):
    """A C++ UTF-8 string literal."""
    out = '"'
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch in '"\\':
            out += "\\" + ch
        elif 0x20 <= byte < 0x7F and ch != "?":
            out += ch
        else:
            out += "\\%03o" % byte
    return out + '"'


def opt_str(value):
    return "std::nullopt" if value is None else "std::string(%s)" % cstr(value)


WINDOW_KEYS = {
    "label": ("label", "str"), "create": ("create", "bool"), "url": ("url", "str"), "title": ("title", "str"),
    "width": ("width", "num"), "height": ("height", "num"), "x": ("x", "num"), "y": ("y", "num"),
    "minWidth": ("min_width", "num"), "minHeight": ("min_height", "num"),
    "maxWidth": ("max_width", "num"), "maxHeight": ("max_height", "num"),
    "resizable": ("resizable", "bool"), "maximizable": ("maximizable", "bool"),
    "minimizable": ("minimizable", "bool"), "closable": ("closable", "bool"), "focus": ("focus", "bool"),
    "visible": ("visible", "bool"), "decorations": ("decorations", "bool"), "shadow": ("shadow", "bool"),
    "dragDropEnabled": ("drag_drop_enabled", "bool"), "allowLinkPreview": ("allow_link_preview", "bool"),
    "generalAutofillEnabled": ("general_autofill_enabled", "bool"), "center": ("center", "bool"),
    "fullscreen": ("fullscreen", "bool"), "maximized": ("maximized", "bool"), "transparent": ("transparent", "bool"),
    "alwaysOnTop": ("always_on_top", "bool"), "skipTaskbar": ("skip_taskbar", "bool"),
    "theme": ("theme", "optstr"), "backgroundColor": ("background_color", "optstr"),
    "userAgent": ("user_agent", "optstr"), "proxyUrl": ("proxy_url", "optstr"), "devtools": ("devtools", "optbool"),
}


def value(kind, v, where):
    if kind == "str":
        if not isinstance(v, str):
            raise ManifestError("%s must be a text" % where)
        return "std::string(%s)" % cstr(v)
    if kind == "optstr":
        if v is not None and not isinstance(v, str):
            raise ManifestError("%s must be a text or null" % where)
        return opt_str(v)
    if kind == "bool" or kind == "optbool":
        if not isinstance(v, bool):
            raise ManifestError("%s must be true or false" % where)
        return "true" if v else "false"
    if kind == "num":
        if isinstance(v, bool) or not isinstance(v, (int, float)):
            raise ManifestError("%s must be a number" % where)
        return repr(float(v))
    raise AssertionError(kind)


def image_array(name, path):
    width, height, rgba = decode_png(path.read_bytes())
    lines = []
    for i in range(0, len(rgba), 40):
        lines.append(",".join(str(b) for b in rgba[i:i + 40]))
    return width, height, "const std::uint8_t %s[] = {\n%s};\n" % (name, ",\n".join(lines))


def generate(manifest, root):
    m = manifest
    out = []
    arrays = []
    emit = out.append
    emit("  rt::Config c;")
    emit("  c.product_name = %s;" % cstr(m["productName"]))
    emit("  c.version_text = %s;" % cstr(m["version"]))
    emit("  c.version = parse_or_abort(rt::parse_semver(c.version_text), \"parse the version\");")
    emit("  c.identifier = %s;" % cstr(m["identifier"]))
    emit("  c.main_binary_name = %s;" % opt_str(m.get("mainBinaryName")))
    emit("  c.scheme = %s;" % cstr(m["scheme"]))
    p = m["package"]
    emit("  c.package = rt::PackageInfo{%s, %s, %s, %s, %s};" % (
        cstr(p["name"]), cstr(p["version"]), cstr(p["authors"]), cstr(p["description"]), cstr(p["packageName"])))
    for i, w in enumerate(m["windows"]):
        emit("  {")
        emit("    rt::WindowConfig w;")
        for key, v in w.items():
            if key not in WINDOW_KEYS:
                raise ManifestError("unknown window field %r" % key)
            field, kind = WINDOW_KEYS[key]
            emit("    w.%s = %s;" % (field, value(kind, v, "windows[%d].%s" % (i, key))))
        emit("    c.windows.push_back(std::move(w));")
        emit("  }")
    tray = m.get("trayIcon")
    if tray is not None:
        emit("  {")
        emit("    rt::TrayConfig t;")
        emit("    t.id = %s;" % opt_str(tray.get("id")))
        if tray.get("iconPath"):
            width, height, array = image_array("kTrayIcon", root / tray["iconPath"])
            arrays.append(array)
            emit("    t.icon = rt::Image{std::vector<std::uint8_t>(std::begin(kTrayIcon), std::end(kTrayIcon)), %d, %d};"
                 % (width, height))
        emit("    t.icon_as_template = %s;" % value("bool", tray.get("iconAsTemplate", False), "trayIcon.iconAsTemplate"))
        emit("    t.show_menu_on_left_click = %s;"
             % value("bool", tray.get("showMenuOnLeftClick", True), "trayIcon.showMenuOnLeftClick"))
        for key, field in (("title", "title"), ("tooltip", "tooltip"), ("tempDirPath", "temp_dir_path")):
            emit("    t.%s = %s;" % (field, opt_str(tray.get(key))))
        emit("    c.tray = std::move(t);")
        emit("  }")
    s = m["security"]
    emit("  c.security.csp = %s;" % opt_str(s.get("csp")))
    emit("  c.security.dev_csp = %s;" % opt_str(s.get("devCsp")))
    for name, val in s.get("headers", []):
        emit("  c.security.headers.emplace_back(%s, %s);" % (cstr(name), cstr(val)))
    emit("  c.security.pattern = %s;" % cstr(s.get("pattern", "plain")))
    emit("  c.security.freeze_prototype = %s;" % value("bool", s.get("freezePrototype", False), "security.freezePrototype"))
    ap = s.get("assetProtocol", {})
    emit("  c.security.asset_protocol.enabled = %s;" % value("bool", ap.get("enabled", False), "assetProtocol.enabled"))
    for pattern in ap.get("scope", []):
        emit("  c.security.asset_protocol.scope.emplace_back(%s);" % cstr(pattern))
    emit("  c.with_global_object = %s;" % value("bool", m.get("withGlobalObject", False), "withGlobalObject"))
    emit("  c.enable_gtk_app_id = %s;" % value("bool", m.get("enableGtkAppId", False), "enableGtkAppId"))
    b = m["build"]
    if b.get("devUrl") is not None:
        emit("  c.build.dev_url = parse_or_abort(rt::parse_url(%s), \"parse the development server address\");"
             % cstr(b["devUrl"]))
    emit("  c.build.frontend_dist = %s;" % cstr(b["frontendDist"]))
    for icon in m["bundle"]["icons"]:
        if not (root / icon).is_file():
            raise ManifestError("packaging icon missing: %s" % icon)
        emit("  c.bundle.icons.emplace_back(%s);" % cstr(icon))
    emit("  c.plugins = nlohmann::json::parse(%s);" % cstr(json.dumps(m.get("plugins", {}), sort_keys=True)))
    if m.get("defaultWindowIcon"):
        width, height, array = image_array("kWindowIcon", root / m["defaultWindowIcon"])
        arrays.append(array)
        emit("  c.default_window_icon = rt::Image{std::vector<std::uint8_t>(std::begin(kWindowIcon), "
             "std::end(kWindowIcon)), %d, %d};" % (width, height))
    emit("  c.acl = varnu_acl_table();")
    emit("  c.assets = std::move(assets);")
    emit("  return c;")

    return (
        "// Generated by manifest/generate_manifest.py from manifest/app.json. Do not edit.\n"
        "#include <cstdint>\n#include <iterator>\n#include <string>\n\n"
        "#include \"acl_table.hpp\"\n#include \"app_context.hpp\"\n#include \"runtime/process.hpp\"\n\nnamespace {\n"
        + "".join(arrays)
        + "template <class T>\nT parse_or_abort(rt::Result<T> r, const char* step) {\n"
        "  if (!r) rt::fatal(std::string(step) + \": \" + r.error());\n  return std::move(r).value();\n}\n"
        "}  // namespace\n\n"
        "rt::Config build_app_context(rt::EmbeddedAssets assets) {\n" + "\n".join(out) + "\n}\n"
    )


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        manifest = json.loads(Path(argv[1]).read_text(encoding="utf-8"))
        text = generate(manifest, Path(argv[2]))
    except (ManifestError, KeyError, OSError, ValueError) as e:
        print("generate_manifest: %s" % (e,), file=sys.stderr)
        return 1
    Path(argv[3]).write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
