"""close_box.py WINDOW: asks the X window WINDOW (its id, as xdotool gives it) to close, as the
close box of its title bar does under a window manager, and waits until it is no longer shown;
exits 1 where it still is after a minute, which only a hang takes.

Qt 6.4 counts a close request as input: one that comes while Qt takes in only the display's
other events waits until a later event of the display wakes Qt. On a desk the pointer's
movements are such events; here each look changes a property of the window, which is one."""
import sys
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import event

screen = display.Display()
window = screen.create_resource_object("window", int(sys.argv[1], 0))
protocols = screen.intern_atom("WM_PROTOCOLS")
delete = screen.intern_atom("WM_DELETE_WINDOW")
nudge = screen.intern_atom("_ZENDAVO_TEST_LOOK")
window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0])))
screen.flush()


def shown():
    try:
        if window.get_attributes().map_state != X.IsViewable:
            return False
        window.change_property(nudge, Xatom.CARDINAL, 32, [0])
        screen.sync()
        return True
    except error.XError:  # the window is gone
        return False


deadline = time.monotonic() + 60
while shown():
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.1)
