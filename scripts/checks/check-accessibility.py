#!/usr/bin/env python3
"""The AT-SPI side of scripts/checks/check-accessibility.sh (run it through that).

Starts urok on LESSON with the Task 4 password of SETTINGS ("kniga"), then,
as a screen reader would, finds the text's words, presses its buttons
through the accessibility actions (and clicks a few with the mouse), listens
for the instruction line's name changes, and reads what the words, the
password dialogs, the pages and the cards tell.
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
TEXT_STOP = "Текст урока"
TEXT_KEYS = "стрелки — по словам, пробел — выделить"
FRAME_MARKS = ("\ufdd0", "\ufdd1")  # what Qt's own text of a page joins cells with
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


def click(node):
    """A real click of the left button at the middle of `node`."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2,
                                        pyatspi.MOUSE_B1C)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def wait_for(seconds, look):
    """Pumps until `look()` returns something, which it returns (or None)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump(0.2)
        try:
            found = look()
        except Exception:  # a window that went away while we looked
            found = None
        if found is not None:
            return found
    return None


def password_dialog(app):
    """The password dialog shown: (dialog, its text box), or (None, None)."""
    for window in app:
        if window is None or window.getRole() != pyatspi.ROLE_DIALOG or not showing(window):
            continue
        entry = find(window, lambda n: n.getRole() in (pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_TEXT)
                     and n.getState().contains(pyatspi.STATE_EDITABLE) and showing(n))
        if entry is not None:
            return window, entry
    return None, None


def check_password_dialog(dialog, entry, description):
    if entry.name != "Пароль":
        failures.append("the password box is named «%s», not «Пароль»" % entry.name)
    if dialog.description != description:
        failures.append("the password dialog says «%s», not «%s»" % (dialog.description, description))


def check_page(app, title):
    """The page window `title`, once shown: its view named so, its text read with cells apart."""
    view = wait_for(10, lambda: find(application(), lambda n: n.getRole() == pyatspi.ROLE_TEXT
                                     and n.name == title and showing(n)))
    if view is None:
        failures.append("no page view named «%s» in the tree" % title)
        return None
    text = view.queryText().getText(0, -1)
    if any(mark in text for mark in FRAME_MARKS):
        failures.append("the page «%s» is read with Qt's frame marks between its cells" % title)
    if "\t" not in text or "\n" not in text:
        failures.append("the page «%s» is read without its cells and rows apart" % title)
    return view


def check_hidden(app, text, where):
    label = wait_for(10, lambda: find(application(), lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == text))
    if label is not None and showing(label):
        failures.append("the hidden label «%s» of %s is reported as showing" % (text, where))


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
        stop = find(app, lambda n: n.name == TEXT_STOP)
        if stop is None:
            failures.append("the text's focus stop «%s» is not in the tree" % TEXT_STOP)
        elif stop.description != TEXT_KEYS:
            failures.append("the text's focus stop says «%s», not its keys" % stop.description)

        if press(app, "Задание 4"):
            if not announced("Выделите в тексте"):
                failures.append("starting Task 4 raised no name change of the instruction line")
            elif not line.name.startswith("Выделите в тексте"):
                failures.append("the instruction line's name is «%s»" % line.name)
        if press(app, "Задание 4") and not announced("Выделите в тексте"):
            failures.append("starting Task 4 again raised no name change of the instruction line")

        # A word clicked is marked: checked, as a check box tells it. (Qt 6.4
        # passes "checkable" on to AT-SPI for no role; its own tests check it.)
        if word is not None:
            click(word)
            if not pump(5, lambda: word.getState().contains(pyatspi.STATE_CHECKED)):
                failures.append("the word «%s» clicked in Task 4 is not reported as checked" % WORD)

        if press(app, "показать перевод"):
            dialog, entry = wait_for(10, lambda: password_dialog(application())[0] and password_dialog(application()))
            if entry is None:
                failures.append("the translation password dialog's text box is not in the tree")
            else:
                check_password_dialog(dialog, entry, "Пароль учителя: перевод текста")
                press(dialog, "Выход")
                pump(1, lambda: password_dialog(application())[0] is None)

        # Clicked with the mouse, the finish button holds the focus when the
        # accepted password hides it.
        finish = find(app, named(pyatspi.ROLE_PUSH_BUTTON, "я закончил 4 задание"))
        if finish is None:
            failures.append("no button «я закончил 4 задание» in the tree")
        else:
            click(finish)
            dialog, entry = wait_for(10, lambda: password_dialog(application())[0] and password_dialog(application()))
            if entry is None:
                failures.append("the Task 4 password dialog's text box is not in the tree")
            else:
                check_password_dialog(dialog, entry, "Пароль учителя: проверка задания 4")
                entry.queryEditableText().setTextContents("kniga")
                if press(dialog, "ок") and not announced("Ищем "):
                    failures.append("the score line raised no name change of the instruction line")
                focused = wait_for(5, lambda: find(application(), lambda n: n.getRole() != pyatspi.ROLE_FRAME
                                                   and n.getState().contains(pyatspi.STATE_FOCUSED)))
                if focused is None:
                    failures.append("nothing has the focus after the evaluation")
                elif focused.name != "Прокрутить вверх":
                    failures.append("after the evaluation the focus is on «%s», not on the first button"
                                    % focused.name)

        if press(app, "словарь"):
            check_page(app, "Словарь")
        if press(app, "таблицы"):
            check_page(app, "Форма1")
            check_hidden(app, "Выбери чего это мы выбираем то ????", "the tables window")
        if press(app, "Задание 2"):
            check_hidden(app, 'Нажмите "выход" когда закончите выполнять задание', "the Task 2 card")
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
            print("ok: the words are in the tree, a marked one checked; the instruction and the score line"
                  " are announced (%d name changes); the focus goes round after the evaluation; the password"
                  " dialogs, the pages and the text's keys are told; hidden labels are hidden" % len(names))


sys.exit(main())
