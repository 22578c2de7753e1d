#!/usr/bin/python3
# What the screen reader Orca speaks while a user works a program's window, for the window tests.
# Runs under an X server with a session bus and an accessibility bus (scripts/accessibility-bus):
#   orca_session.py PROGRAM STEP...
# It starts a window manager, speech-dispatcher on its silent dummy output and Orca, each with a
# home of its own in a temporary folder, then PROGRAM, and takes each step in turn:
#   key:NAME     presses the key NAME (an X key name: 7, KP_Add, Return) in the program's window
#   click:LABEL  clicks the push button named LABEL (blanks included) with the mouse
# Orca ends normally, and its debug log gives what it spoke. It prints one tab-separated line for
# the start and one a step, with what Orca spoke in that time, one utterance a field:
#   spoken  STEP  UTTERANCE...       (STEP "start" for the time before the first step)
# Run with the system's python3, which has pyatspi.
import datetime
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

from accessible_tree import fail, find_application, objects

# Orca needs a while before it follows a new window, and each step a while to be spoken.
ORCA_START_SECONDS = 6
PROGRAM_START_SECONDS = 3
STEP_SECONDS = 1.5

# Orca's laptop layout passes the keypad's keys through to the program.
ORCA_SETTINGS = {
    "general": {
        "keyboardLayout": 2,
        "enableBraille": False,
        "enableSound": False,
        "profile": ["Default", "default"],
        "activeProfile": ["Default", "default"],
        "startingProfile": ["Default", "default"],
    },
    "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}}},
    "pronunciations": {},
    "keybindings": {},
}
SPEECH_DISPATCHER_SETTINGS = 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'

# 12:34:56.789012 - SPEECH OUTPUT: '15'[{...}]
UTTERANCE = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'\s*[\[{]")


def private_environment(home):
    folders = {name: os.path.join(home, name) for name in ("config", "data", "runtime")}
    for folder in folders.values():
        os.makedirs(folder, mode=0o700)
    os.makedirs(os.path.join(folders["config"], "speech-dispatcher"))
    with open(os.path.join(folders["config"], "speech-dispatcher", "speechd.conf"), "w") as conf:
        conf.write(SPEECH_DISPATCHER_SETTINGS)
    os.makedirs(os.path.join(folders["data"], "orca"))
    with open(os.path.join(folders["data"], "orca", "user-settings.conf"), "w") as conf:
        json.dump(ORCA_SETTINGS, conf)
    environment = dict(os.environ)
    environment.update(HOME=home, XDG_CONFIG_HOME=folders["config"], XDG_DATA_HOME=folders["data"],
                       XDG_RUNTIME_DIR=folders["runtime"], GSETTINGS_BACKEND="memory")
    return environment


def seconds_of_day(now):
    return now.hour * 3600 + now.minute * 60 + now.second + now.microsecond / 1e6


def utterances(log, started):
    """(seconds of the day, text) of each utterance in Orca's log; past midnight counts on."""
    spoken = []
    with open(log, errors="replace") as lines:
        for line in lines:
            match = UTTERANCE.match(line)
            if match:
                at = int(match[1]) * 3600 + int(match[2]) * 60 + float(match[3])
                spoken.append((at + 86400 if at < started - 60 else at, match[4].strip()))
    return spoken


def title_of(application):
    return application.getChildAtIndex(0).name


def button_centres(application):
    centres = {}
    for accessible in objects(application):
        if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            centres[accessible.name] = (box.x + box.width // 2, box.y + box.height // 2)
    return centres


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True).stdout


# Keys go to the focused window as a keyboard's do: sent to a window by its id, a key the program
# answers with a modal dialog can be left repeating.
def take(step, centres):
    kind, _, what = step.partition(":")
    if kind == "key":
        xdotool("key", what)
    elif kind == "click":
        if what not in centres:
            fail(f"no button {what!r}")
        x, y = centres[what]
        xdotool("mousemove", "--sync", str(x), str(y), "click", "1")
    else:
        fail(f"unknown step {step!r}")


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    if len(sys.argv) < 2:
        fail("usage: orca_session.py PROGRAM STEP...")
    program, steps = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as home:
        environment = private_environment(home)
        log = os.path.join(home, "orca-debug.txt")
        quiet = {"env": environment, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        helpers = [subprocess.Popen(["openbox"], **quiet),
                   subprocess.Popen(["speech-dispatcher", "-s", "-t", "0"], **quiet)]
        started = seconds_of_day(datetime.datetime.now())
        orca = subprocess.Popen(["orca", f"--debug-file={log}"], **quiet)
        application = None
        try:
            time.sleep(ORCA_START_SECONDS)
            application = subprocess.Popen([program], stdout=subprocess.DEVNULL)
            accessible = find_application(os.path.basename(program))
            centres = button_centres(accessible)
            window = xdotool("search", "--sync", "--all", "--onlyvisible", "--pid", str(application.pid), "--name",
                             f"^{re.escape(title_of(accessible))}$").split()[0]
            xdotool("windowfocus", "--sync", window)
            time.sleep(PROGRAM_START_SECONDS)
            # The first key after focusing may be lost: one the program ignores takes its place. What
            # is spoken from then on belongs to no step.
            marks = [(seconds_of_day(datetime.datetime.now()), None)]
            xdotool("key", "Escape")
            time.sleep(STEP_SECONDS)
            for step in steps:
                marks.append((seconds_of_day(datetime.datetime.now()), step))
                take(step, centres)
                time.sleep(STEP_SECONDS)
            marks.append((seconds_of_day(datetime.datetime.now()), None))
        finally:
            stop(orca)
            if application is not None:
                stop(application)
            for helper in helpers:
                stop(helper)
        spoken = utterances(log, started)
    # The last mark ends the steps; Orca's farewell comes after it.
    segments = [("start", 0, marks[0][0])]
    segments += [(step, begin, end) for (begin, step), (end, _) in zip(marks[1:-1], marks[2:])]
    for label, begin, end in segments:
        said = [text for at, text in spoken if begin <= at < end]
        print("\t".join(["spoken", label] + said), flush=True)


main()
