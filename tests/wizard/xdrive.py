#!/usr/bin/env python3
"""Drives windows of an X display through the XTEST extension, for end-to-end runs under Xvfb.

Imported by the runs (one connection for the whole run), or from a shell:
  xdrive.py wait TITLE [SECONDS]      waits until a window whose title holds TITLE is mapped
  xdrive.py keys TITLE KEY...         focuses it and presses keys: "alt+n", "Tab", "space", or text "=420123"
  xdrive.py close TITLE               asks the window to close, as a window manager's close button does
  xdrive.py gone TITLE [SECONDS]      waits until no window whose title holds TITLE is mapped
  xdrive.py list -                    prints the titles of the mapped windows
  xdrive.py shot FILE.png             saves a picture of the whole screen

No fixed pauses: after a key the drive waits until the window's program has taken it, by pinging
the window (_NET_WM_PING) until the program answers from a later turn of its event loop.
"""
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
Window = ctypes.c_ulong
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_ulong]
x11.XRaiseWindow.argtypes = [ctypes.c_void_p, Window]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, Window, ctypes.c_long]
x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(Window), ctypes.POINTER(ctypes.c_int)]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Attributes)]


class ClientMessage(ctypes.Structure):
    # Padded to the size of an XEvent (24 longs), so XNextEvent can fill one.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY = 1 << 17

# A window that goes while it is driven (a wizard that closes on its last key) is no error of the run.
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = ErrorHandler(lambda display, event: 0)
x11.XSetErrorHandler.argtypes = [ErrorHandler]
x11.XSetErrorHandler(_ignore_errors)

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("xdrive: no display")
root = x11.XDefaultRootWindow(display)
# The programs answer a ping by sending it on to the root window.
x11.XSelectInput(display, root, STRUCTURE_NOTIFY)
WM_PROTOCOLS = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
PING = x11.XInternAtom(display, b"_NET_WM_PING", 0)
DELETE = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
POLL = 0.005


def windows(parent):
    up_root, up, children, count = Window(), Window(), ctypes.POINTER(Window)(), ctypes.c_uint()
    if not x11.XQueryTree(display, parent, ctypes.byref(up_root), ctypes.byref(up), ctypes.byref(children),
                          ctypes.byref(count)):
        return []
    found = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    return found + [w for c in found for w in windows(c)]


def mapped():
    for w in windows(root):
        name = ctypes.c_char_p()
        if x11.XFetchName(display, w, ctypes.byref(name)) and name.value:
            text = name.value.decode("utf-8", "replace")
            x11.XFree(name)
            attributes = Attributes()
            if x11.XGetWindowAttributes(display, w, ctypes.byref(attributes)) and attributes.map_state == 2:
                yield w, text


def titles():
    return [text for _, text in mapped()]


def find(title):
    """The topmost such window: a message box rather than the window it stands over."""
    found = [w for w, text in mapped() if title in text]
    return found[-1] if found else None


def until(condition, seconds, what):
    """Polls condition until it gives something true, at most `seconds`; exits naming `what` else."""
    deadline = time.time() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.time() > deadline:
            raise SystemExit("xdrive: %s" % what)
        time.sleep(0.02)


def wait(title, seconds=30):
    return until(lambda: find(title), seconds, "no window \"%s\"" % title)


def gone(title, seconds=30):
    until(lambda: not find(title), seconds, "the window \"%s\" stays" % title)


def alive(w):
    attributes = Attributes()
    return x11.XGetWindowAttributes(display, w, ctypes.byref(attributes)) != 0


def _message(w, protocol, stamp=0):
    event = ClientMessage()
    event.type = CLIENT_MESSAGE
    event.window = w
    event.message_type = WM_PROTOCOLS
    event.format = 32
    event.data[0] = protocol
    event.data[1] = stamp
    event.data[2] = w
    x11.XSendEvent(display, w, 0, 0, ctypes.byref(event))
    x11.XFlush(display)


_stamp = [1000]


def ping(w, seconds):
    """True once w's program answered a ping; false when w went, or the time ran out."""
    _stamp[0] += 1
    stamp = _stamp[0]
    _message(w, PING, stamp)
    deadline = time.time() + seconds
    checked = time.time()
    event = ClientMessage()
    while time.time() < deadline:
        while x11.XPending(display):
            x11.XNextEvent(display, ctypes.byref(event))
            if event.type == CLIENT_MESSAGE and event.data[0] == PING and event.data[1] == stamp:
                return True
        if time.time() - checked > 0.5:
            checked = time.time()
            if not alive(w):
                return False
        time.sleep(POLL)
    return False


def idle(w, seconds=60):
    """Waits until w's program has handled what reached it so far and what that posted in turn: each
    answer comes from a later turn of its event loop than the one before."""
    for _ in range(3):
        if not ping(w, seconds):
            return


def focused(w, seconds):
    """Waits until the input focus is on w (the keys then reach its window)."""
    focus, revert = Window(), ctypes.c_int()

    def on_w():
        x11.XGetInputFocus(display, ctypes.byref(focus), ctypes.byref(revert))
        return focus.value == w
    until(on_w, seconds, "the focus does not reach the window")


# The toolkit's press animation (100 ms) and its timer's slack.
CLICK_ANIMATION = 0.11


def press(names):
    codes = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(n.encode())) for n in names]
    for c in codes:
        xtst.XTestFakeKeyEvent(display, c, 1, 0)
    for c in reversed(codes):
        xtst.XTestFakeKeyEvent(display, c, 0, 0)
    x11.XSync(display, 0)


def keys(title, strokes, seconds=30):
    """Presses the strokes into the topmost window titled so, each once the one before was taken."""
    w = wait(title, seconds)
    x11.XRaiseWindow(display, w)
    x11.XSetInputFocus(display, w, 2, 0)
    x11.XSync(display, 0)
    focused(w, 5)
    idle(w)
    for stroke in strokes:
        if stroke.startswith("="):
            for ch in stroke[1:]:
                press([ch])
        else:
            press(["Alt_L" if p == "alt" else p for p in stroke.split("+")])
            if stroke.startswith("alt+"):
                # A button's Alt key presses it and clicks it when the toolkit's press animation
                # ends, on a timer of its own started as the key was taken: no turn of the event
                # loop says so sooner.
                idle(w)
                time.sleep(CLICK_ANIMATION)
        idle(w)


def send_close(w):
    """Asks w to close, as a window manager's close button does, and waits until its program took it."""
    _message(w, DELETE)
    idle(w)


def close(title, seconds=30):
    send_close(wait(title, seconds))


class Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


x11.XGetImage.restype = ctypes.POINTER(Image)
x11.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]


def shot(path):
    import struct
    import zlib
    attributes = Attributes()
    x11.XGetWindowAttributes(display, root, ctypes.byref(attributes))
    image = x11.XGetImage(display, root, 0, 0, attributes.width, attributes.height, 0xFFFFFFFF, 2).contents
    rows = bytearray()
    for y in range(image.height):
        line = ctypes.string_at(ctypes.addressof(image.data.contents) + y * image.bytes_per_line, image.width * 4)
        rows.append(0)
        for x in range(image.width):
            b, g, r = line[4 * x], line[4 * x + 1], line[4 * x + 2]
            rows += bytes((r, g, b))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command, title = sys.argv[1], sys.argv[2]
    limit = float(sys.argv[3]) if len(sys.argv) > 3 and command in ("wait", "gone") else 30
    if command == "wait":
        wait(title, limit)
    elif command == "keys":
        keys(title, sys.argv[3:])
    elif command == "shot":
        shot(title)
    elif command == "list":
        for w, text in mapped():
            print(hex(w), text)
    elif command == "gone":
        gone(title, limit)
    elif command == "close":
        close(title)
    else:
        sys.exit(__doc__)
