"""menu_shown.py: waits until a menu is shown on the display, as a click on a menu bar's title
opens it: a window that the program draws over the others (override-redirect), as a menu is.
Exits 1 where none is within a minute, which only a hang takes."""
import sys
import time

from Xlib import X, display

screen = display.Display()
root = screen.screen().root


def shown():
    for window in root.query_tree().children:
        try:
            attributes = window.get_attributes()
        except Exception:  # a window that closes as it is looked at
            continue
        if attributes.override_redirect and attributes.map_state == X.IsViewable:
            return True
    return False


deadline = time.monotonic() + 60
while not shown():
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.05)
