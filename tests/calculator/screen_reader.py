#!/usr/bin/python3
# A screen reader's view of the calculator over the accessibility bus (AT-SPI), for the window
# tests: finds the application by name, then runs each command given:
#   press:SEQUENCE  presses the buttons through their accessible action, one character a button
#                   (digits, + - * / ^ =, C for " C ", ~ for "+/-"), waiting after each for the
#                   display to change, then reads the display
#   tree            prints every object of the application
#   edit            tries every edit of the display's editable-text interface (set, insert, delete,
#                   cut, paste), then reads the display
# It prints tab-separated lines:
#   object  ROLE  NAME  TEXT  STATES     (TEXT: the first 40 characters, for objects with text)
#   display COUNT HEAD TAIL CARET        (the first and last 16 characters)
#   announced COUNT HEAD                 (the last text the display announced as inserted)
# Run with the system's python3, which has pyatspi.
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

from accessible_tree import fail, find_application, objects

# How long a call may wait for the application, which is busy while it computes.
CALL_TIMEOUT_MS = 180_000
# How long to wait for a press to show, and at most in all.
SETTLE_SECONDS = 1.5
ALL_SECONDS = 400

started = time.monotonic()
announced = []


def check_deadline():
    if time.monotonic() - started > ALL_SECONDS:
        fail("out of time")


def pump_events():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def text_of(accessible):
    try:
        return accessible.queryText()
    except NotImplementedError:
        return None


def one_line(text):
    return text.replace("\t", " ").replace("\n", " ")


def print_tree(application):
    for accessible in objects(application):
        text = text_of(accessible)
        shown = one_line(text.getText(0, min(text.characterCount, 40))) if text else ""
        states = ",".join(sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()))
        print(f"object\t{accessible.getRoleName()}\t{one_line(accessible.name)}\t{shown}\t{states}", flush=True)


def read_display(display):
    text = display.queryText()
    count = text.characterCount
    head = text.getText(0, min(count, 16))
    tail = text.getText(max(count - 16, 0), count)
    print(f"display\t{count}\t{head}\t{tail}\t{text.caretOffset}", flush=True)
    if announced:
        inserted = announced[-1]
        print(f"announced\t{len(inserted)}\t{inserted[:16]}", flush=True)


def press(buttons, display, sequence):
    text = display.queryText()
    for c in sequence:
        label = "+/-" if c == "~" else f" {c} "
        if label not in buttons:
            fail(f"no button {label!r}")
        before = (text.characterCount, text.getText(max(text.characterCount - 16, 0), text.characterCount))
        buttons[label].queryAction().doAction(0)
        # The button clicks a moment later; while the handler runs, a call waits for it.
        pressed = time.monotonic()
        while time.monotonic() - pressed < SETTLE_SECONDS:
            check_deadline()
            pump_events()
            now = (text.characterCount, text.getText(max(text.characterCount - 16, 0), text.characterCount))
            if now != before:
                break
            time.sleep(0.02)
    pump_events()
    read_display(display)


def edit(display):
    editable = display.queryEditableText()
    count = display.queryText().characterCount
    editable.setTextContents("999")
    editable.insertText(0, "5", 1)
    editable.deleteText(0, count)
    editable.copyText(0, count)
    editable.cutText(0, count)
    editable.pasteText(0)
    time.sleep(0.2)
    pump_events()
    read_display(display)


def main():
    if len(sys.argv) < 2:
        fail("usage: screen_reader.py APPLICATION COMMAND...")
    Atspi.set_timeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    application = find_application(sys.argv[1])
    everything = list(objects(application))
    buttons = {a.name: a for a in everything if a.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    displays = [a for a in everything if a.getRole() == pyatspi.ROLE_TEXT]
    if len(displays) != 1:
        fail(f"{len(displays)} text objects")
    display = displays[0]

    def on_text_changed(event):
        if event.source == display and event.type.endswith("insert"):
            announced.append(event.any_data)

    pyatspi.Registry.registerEventListener(on_text_changed, "object:text-changed")
    for command in sys.argv[2:]:
        if command == "tree":
            print_tree(application)
        elif command == "edit":
            edit(display)
        elif command.startswith("press:"):
            announced.clear()
            press(buttons, display, command[len("press:"):])
        else:
            fail(f"unknown command {command!r}")
    pyatspi.Registry.deregisterEventListener(on_text_changed, "object:text-changed")


main()
