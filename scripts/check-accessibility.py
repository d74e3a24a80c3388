#!/usr/bin/env python3
"""The AT-SPI side of scripts/check-accessibility.sh (run it through that).

Starts urok on LESSON with the Task 4 password of SETTINGS ("kniga"), then,
as a screen reader would, finds the text's words, presses its buttons
through the accessibility actions and listens for the instruction line's
name changes.
Exit status: 0 passed, 1 failed, 77 no accessibility bus.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

urok, lesson, settings = sys.argv[1:4]
INSTRUCTION = "Пользуясь словарем новых слов, переведите текст на экране."
WORD = "government"  # a word of the sample's text, a label of its own
failures = []
names = []  # (label, new name) of every name change seen


def on_name(event):
    # The name the label has now, as a screen reader would read it out.
    try:
        if event.source is not None and event.source.getRole() == pyatspi.ROLE_LABEL:
            names.append(event.source.name or "")
    except Exception:  # the label went away meanwhile
        pass


def pump(seconds, until=lambda: False):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end and not until():
        context.iteration(False)
        time.sleep(0.01)
    return until()


def find(root, predicate, depth=0):
    if root is None or depth > 12:
        return None
    try:
        if predicate(root):
            return root
        for child in root:
            found = find(child, predicate, depth + 1)
            if found is not None:
                return found
    except Exception:  # a window that went away while we looked
        return None
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "urok":
            return app
    return None


def named(role, name):
    return lambda node: node.getRole() == role and node.name == name


def press(app, name):
    button = find(app, named(pyatspi.ROLE_PUSH_BUTTON, name))
    if button is None:
        failures.append("no button «%s» in the tree" % name)
        return False
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return True
    action.doAction(0)
    return True


def announced(prefix, seconds=10):
    start = len(names)
    return pump(seconds, lambda: any(n.startswith(prefix) for n in names[start:]))


def main():
    try:
        pyatspi.Registry.getDesktop(0).childCount
    except Exception as error:  # no bus to talk to
        print("no accessibility bus: %s" % error, file=sys.stderr)
        return 77
    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    program = subprocess.Popen([urok, "--lesson", lesson, "--settings", settings], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        app = None
        line = None
        end = time.monotonic() + 20
        while time.monotonic() < end and line is None:
            pump(0.2)
            app = application()
            line = find(app, named(pyatspi.ROLE_LABEL, INSTRUCTION)) if app else None
        if line is None:
            failures.append("the instruction line «%s» is not in the tree" % INSTRUCTION)
            return 1
        word = find(app, named(pyatspi.ROLE_LABEL, WORD))
        if word is None:
            failures.append("the word «%s» is not in the tree" % WORD)
        elif not word.getState().contains(pyatspi.STATE_SHOWING):
            failures.append("the word «%s» is not showing" % WORD)

        if press(app, "Задание 4"):
            if not announced("Выделите в тексте"):
                failures.append("starting Task 4 raised no name change of the instruction line")
            elif not line.name.startswith("Выделите в тексте"):
                failures.append("the instruction line's name is «%s»" % line.name)
        if press(app, "Задание 4") and not announced("Выделите в тексте"):
            failures.append("starting Task 4 again raised no name change of the instruction line")

        if press(app, "я закончил 4 задание"):
            entry = None
            end = time.monotonic() + 10
            while time.monotonic() < end and entry is None:
                pump(0.2)
                entry = find(application(), lambda n: n.getRole() in (pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_TEXT)
                             and n.getState().contains(pyatspi.STATE_EDITABLE)
                             and n.getState().contains(pyatspi.STATE_SHOWING))
            if entry is None:
                failures.append("the Task 4 password dialog's text box is not in the tree")
            else:
                entry.queryEditableText().setTextContents("kniga")
                if press(application(), "ок") and not announced("Ищем "):
                    failures.append("the score line raised no name change of the instruction line")
        return 1 if failures else 0
    except Exception as error:
        failures.append("the check broke off: %r" % error)
        return 1
    finally:
        program.terminate()
        try:
            program.wait(5)
        except subprocess.TimeoutExpired:
            program.kill()
        for failure in failures:
            print("FAIL: " + failure)
        if not failures:
            print("ok: the words are in the tree; the instruction and the score line are announced"
                  " (%d name changes)" % len(names))


sys.exit(main())
