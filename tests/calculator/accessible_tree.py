# What the screen reader scripts of the window tests share: the application's objects on the
# accessibility bus (AT-SPI), and their way of failing.
import sys
import time

import pyatspi

# How long to look for the application on the bus.
FIND_SECONDS = 30


def fail(message):
    print(f"error\t{message}", flush=True)
    sys.exit(1)


def find_application(name):
    deadline = time.monotonic() + FIND_SECONDS
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            application = desktop.getChildAtIndex(i)
            if application is not None and application.name == name:
                return application
        time.sleep(0.2)
    fail(f"no application {name!r} on the bus")


def objects(root):
    yield root
    for i in range(root.childCount):
        yield from objects(root.getChildAtIndex(i))
