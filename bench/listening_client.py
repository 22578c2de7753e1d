#!/usr/bin/python3
# A screen reader's client that listens to every text and caret event on the accessibility bus,
# as Orca does, until it is stopped; then it prints how many it received and the longest text
# one carried. For bench/display_with_listener.sh; run with the system's python3, which has pyatspi.
import signal

import pyatspi

received = {"events": 0, "longest": 0}


def on_event(event):
    received["events"] += 1
    if isinstance(event.any_data, str):
        received["longest"] = max(received["longest"], len(event.any_data))


def on_stop(*_):
    print(f"listener: {received['events']} events, the longest text {received['longest']} characters", flush=True)
    pyatspi.Registry.stop()


for kind in ("object:text-changed", "object:text-caret-moved"):
    pyatspi.Registry.registerEventListener(on_event, kind)
signal.signal(signal.SIGTERM, on_stop)
print("listening", flush=True)
pyatspi.Registry.start()
