#!/usr/bin/env python3
"""Tests of res/form_design.py: the values it reads from the main form, the forms it refuses,
and the C++ it writes."""
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

import unittest_run

ROOT = pathlib.Path(__file__).resolve().parents[1]
SCRIPT = ROOT / "res" / "form_design.py"
MAIN_FORM = ROOT / "res" / "main_form.ui"


def generate(ui_text=None, ui_path=MAIN_FORM):
    """Runs the generator; returns (exit status, header text or None, standard error)."""
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        if ui_text is not None:
            ui_path = work / "form.ui"
            ui_path.write_text(ui_text, encoding="utf-8")
        header = work / "out" / "form_design.h"
        run = subprocess.run([sys.executable, str(SCRIPT), str(ui_path), str(header)],
                             capture_output=True, text=True, check=False)
        text = header.read_text(encoding="utf-8") if header.exists() else None
        return run.returncode, text, run.stderr


def fields(header):
    """The designated initialisers of a generated header, by name."""
    return dict(re.findall(r"\.(\w+) = ([^,\n]+),", header))


def form(title="Viewer", outer=(427, 238), margins=(8, 8, 7, 14), lists=1, extra=""):
    """A small form description in the main form's shape."""
    margin_xml = "".join(
        f'<property name="{name}"><number>{value}</number></property>'
        for name, value in zip(("leftMargin", "topMargin", "rightMargin", "bottomMargin"), margins)
        if value is not None)
    outer_xml = ("" if outer is None else
                 f'<property name="outerSize" stdset="0"><size><width>{outer[0]}</width>'
                 f'<height>{outer[1]}</height></size></property>')
    items = "".join(
        f'<item row="{i}" column="0"><widget class="quillet::TListView" name="List{i or ""}">'
        f'<property name="gridLines"><bool>true</bool></property></widget></item>'
        for i in range(lists))
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>TMainForm</class>
<widget class="QWidget" name="TMainForm">
<property name="geometry"><rect><x>0</x><y>0</y><width>419</width><height>211</height></rect>
</property>
<property name="font"><font><family>MS Sans Serif</family><pointsize>8</pointsize></font>
</property>
<property name="windowTitle"><string>{title}</string></property>
{outer_xml}{extra}
<layout class="QGridLayout" name="anchors">{margin_xml}{items}</layout>
</widget></ui>"""


class MainForm(unittest.TestCase):
    def test_reads_the_designed_values(self):
        status, header, error = generate()
        self.assertEqual(status, 0, error)
        self.assertIn("inline constexpr quillet::FormDesign kMainFormDesign{", header)
        self.assertEqual(fields(header), {
            "className": '"TMainForm"',
            "caption": "\"Tessaro's QM4100 Log Viewer\"",
            "clientWidth": "419", "clientHeight": "211",
            "outerWidth": "427", "outerHeight": "238",
            "desktopCenter": "true",
            "fontFamily": '"MS Sans Serif"', "fontPointSize": "8",
            "name": '"List"',
            "left": "8", "top": "8", "right": "7", "bottom": "14",
            "gridLines": "true", "readOnly": "false", "tabOrder": "0",
        })

    def test_output_depends_on_the_form_alone(self):
        first = generate()[1]
        second = generate(ui_text=MAIN_FORM.read_text(encoding="utf-8"))[1]
        # Only the comment naming the source file differs between the two runs.
        self.assertEqual(first.replace("main_form.ui", "form.ui"), second)


class Refused(unittest.TestCase):
    def test_forms_the_header_cannot_express(self):
        cases = {
            "no list view": form(lists=0),
            "two list views": form(lists=2),
            "a margin missing": form(margins=(8, 8, None, 14)),
            "no outer size": form(outer=None),
            "an outer size smaller than the client area": form(outer=(400, 238)),
            "margins wider than the client area": form(margins=(210, 8, 210, 14)),
            "a number that is not one": form(margins=(8, "eight", 7, 14)),
            "not XML": "<ui>",
        }
        for what, text in cases.items():
            with self.subTest(what):
                status, header, error = generate(ui_text=text)
                self.assertEqual(status, 1)
                self.assertIsNone(header)
                self.assertIn("form.ui: ", error)


class Texts(unittest.TestCase):
    def test_texts_become_literals_of_their_utf8_bytes(self):
        cases = {
            'say "hi"': r'"say \"hi\""',
            "back\\slash": r'"back\\slash"',
            "caf\u00e9 2": r'"caf\303\251 2"',  # the digit after an escape stays a digit
            "what??!": r'"what\?\?!"',
            "": '""',
        }
        for title, literal in cases.items():
            with self.subTest(title):
                status, header, error = generate(ui_text=form(title=title.replace("&", "&amp;")))
                self.assertEqual(status, 0, error)
                self.assertEqual(fields(header)["caption"], literal)


if __name__ == "__main__":
    unittest_run.run()
