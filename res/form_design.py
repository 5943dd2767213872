#!/usr/bin/env python3
"""Turns a form description (a Qt Designer .ui file) into a C++ header holding the form's
properties as a quillet::FormDesign, for the window backends that do not read .ui files.

    form_design.py FORM.ui HEADER

The .ui file stays the one source of the form: its class name, caption, designed client area,
font, the dynamic properties outerSize and desktopCenter, and its one list view with the margins
of the grid layout that anchors it. Anything the header cannot express ends the run with an
error, so a changed form never builds into a silently different window. The output depends on
the .ui file's content alone.
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

LIST_CLASSES = ("quillet::TListView", "quillet::backend::ListWindow")
MARGINS = ("leftMargin", "topMargin", "rightMargin", "bottomMargin")


class FormError(Exception):
    pass


def prop(element, name):
    """The <property name=...> child of element, or None."""
    for child in element.findall("property"):
        if child.get("name") == name:
            return child
    return None


def text_of(element, path, what):
    found = element.find(path) if element is not None else None
    if found is None or found.text is None:
        raise FormError(f"missing {what}")
    return found.text


def int_of(element, path, what):
    value = text_of(element, path, what)
    if not re.fullmatch(r"-?[0-9]+", value.strip()):
        raise FormError(f"{what} is not a whole number: {value!r}")
    return int(value)


def bool_of(element, what, default):
    if element is None:
        return default
    value = text_of(element, "bool", what).strip()
    if value not in ("true", "false"):
        raise FormError(f"{what} is not true or false: {value!r}")
    return value == "true"


def caption(form):
    title = prop(form, "windowTitle")
    if title is None:
        return ""
    string = title.find("string")
    if string is None:
        raise FormError("the window title holds no string")
    return string.text or ""


def read_form(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        raise FormError(f"not a form description: {error}") from error
    form = root.find("widget")
    if form is None:
        raise FormError("no top-level widget")
    class_name = text_of(root, "class", "class name")

    geometry = prop(form, "geometry")
    client_width = int_of(geometry, "rect/width", "client width (geometry)")
    client_height = int_of(geometry, "rect/height", "client height (geometry)")
    outer = prop(form, "outerSize")
    outer_width = int_of(outer, "size/width", "outer width (outerSize)")
    outer_height = int_of(outer, "size/height", "outer height (outerSize)")
    if not (0 < client_width <= outer_width and 0 < client_height <= outer_height):
        raise FormError("the outer size must hold the client area")
    font = prop(form, "font")
    family = text_of(font, "font/family", "font family")
    point_size = int_of(font, "font/pointsize", "font point size")

    layouts = form.findall("layout")
    if len(layouts) != 1 or layouts[0].get("class") != "QGridLayout":
        raise FormError("the form must hold one grid layout, which anchors its list view")
    layout = layouts[0]
    lists = [w for w in layout.iter("widget") if w.get("class") in LIST_CLASSES]
    if len(lists) != 1:
        raise FormError(f"the form must hold exactly one list view, found {len(lists)}")
    view = lists[0]
    name = view.get("name")
    margins = [int_of(prop(layout, m), "number", m) for m in MARGINS]
    if margins[0] + margins[2] >= client_width or margins[1] + margins[3] >= client_height:
        raise FormError("the list's margins leave it no room in the client area")

    triggers = prop(view, "editTriggers")
    read_only = triggers is not None and text_of(triggers, "set", "editTriggers").strip() in (
        "QAbstractItemView::NoEditTriggers", "0")
    stops = [t.text for t in root.findall("tabstops/tabstop")]
    tab_order = stops.index(name) if name in stops else 0

    return {
        "className": class_name,
        "caption": caption(form),
        "clientWidth": client_width,
        "clientHeight": client_height,
        "outerWidth": outer_width,
        "outerHeight": outer_height,
        "desktopCenter": bool_of(prop(form, "desktopCenter"), "desktopCenter", False),
        "fontFamily": family,
        "fontPointSize": point_size,
        "list": {
            "name": name,
            "left": margins[0],
            "top": margins[1],
            "right": margins[2],
            "bottom": margins[3],
            "gridLines": bool_of(prop(view, "gridLines"), "gridLines", False),
            "readOnly": read_only,
            "tabOrder": tab_order,
        },
    }


def cxx_string(text):
    """A C++ literal of the text's UTF-8 bytes; octal escapes never swallow a following digit."""
    out = []
    for byte in text.encode("utf-8"):
        char = chr(byte)
        if char in '"\\?':
            out.append("\\" + char)
        elif 0x20 <= byte < 0x7F:
            out.append(char)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def cxx_value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    return cxx_string(value)


def cxx_fields(fields, indent):
    lines = []
    for key, value in fields.items():
        if isinstance(value, dict):
            lines.append(f"{indent}.{key} =")
            lines.append(f"{indent}    {{")
            lines.extend(cxx_fields(value, indent + "        "))
            lines.append(f"{indent}    }},")
        else:
            lines.append(f"{indent}.{key} = {cxx_value(value)},")
    return lines


def header(design, source_name):
    variable = "k" + re.sub(r"^T(?=[A-Z])", "", design["className"]) + "Design"
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", variable):
        raise FormError(f"class name {design['className']!r} gives no C++ name")
    lines = [
        f"// Generated from {source_name} by res/form_design.py; edit the form, not this file.",
        "// Texts are UTF-8; pixel values are designed at 96 dots per inch.",
        "#pragma once",
        "",
        '#include "platform/form_design.h"',
        "",
        f"inline constexpr quillet::FormDesign {variable}{{",
        *cxx_fields(design, "    "),
        "};",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 3:
        print("usage: form_design.py FORM.ui HEADER", file=sys.stderr)
        return 2
    source, target = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    try:
        text = header(read_form(source), source.name)
    except (FormError, OSError) as error:
        print(f"{source}: {error}", file=sys.stderr)
        return 1
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(text, encoding="utf-8", newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
