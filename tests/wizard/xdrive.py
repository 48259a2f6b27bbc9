#!/usr/bin/env python3
"""Drives windows of an X display through the XTEST extension, for end-to-end runs under Xvfb.

  xdrive.py wait TITLE [SECONDS]      waits until a window whose title holds TITLE is mapped
  xdrive.py keys TITLE KEY...         focuses it and presses keys: "alt+n", "Tab", "space", or text "=420123"
  xdrive.py close TITLE               asks the window to close, as a window manager's close button does
  xdrive.py gone TITLE [SECONDS]      waits until no window whose title holds TITLE is mapped
  xdrive.py list -                    prints the titles of the mapped windows
  xdrive.py shot FILE.png             saves a picture of the whole screen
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
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


display = x11.XOpenDisplay(None)
if not display:
    sys.exit("xdrive: no display")


def windows(parent):
    root, up, children, count = Window(), Window(), ctypes.POINTER(Window)(), ctypes.c_uint()
    if not x11.XQueryTree(display, parent, ctypes.byref(root), ctypes.byref(up), ctypes.byref(children),
                          ctypes.byref(count)):
        return []
    found = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    return found + [w for c in found for w in windows(c)]


def mapped():
    for w in windows(x11.XDefaultRootWindow(display)):
        name = ctypes.c_char_p()
        if x11.XFetchName(display, w, ctypes.byref(name)) and name.value:
            text = name.value.decode("utf-8", "replace")
            x11.XFree(name)
            attributes = Attributes()
            x11.XGetWindowAttributes(display, w, ctypes.byref(attributes))
            if attributes.map_state == 2:  # viewable
                yield w, text


def find(title):
    """The topmost such window: a message box rather than the window it stands over."""
    found = [w for w, text in mapped() if title in text]
    return found[-1] if found else None


def wait(title, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        w = find(title)
        if w:
            return w
        time.sleep(0.2)
    sys.exit("xdrive: no window \"%s\"" % title)


def press(names):
    codes = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(n.encode())) for n in names]
    for c in codes:
        xtst.XTestFakeKeyEvent(display, c, 1, 0)
    for c in reversed(codes):
        xtst.XTestFakeKeyEvent(display, c, 0, 0)
    x11.XSync(display, 0)
    time.sleep(0.15)


def focused(w, seconds):
    """Waits until the input focus is on w (the keys then reach its window)."""
    focus, revert = Window(), ctypes.c_int()
    deadline = time.time() + seconds
    while time.time() < deadline:
        x11.XGetInputFocus(display, ctypes.byref(focus), ctypes.byref(revert))
        if focus.value == w:
            return
        time.sleep(0.02)


def keys(title, strokes):
    w = wait(title, 30)
    x11.XRaiseWindow(display, w)
    x11.XSetInputFocus(display, w, 2, 0)
    x11.XSync(display, 0)
    focused(w, 5)
    for stroke in strokes:
        if stroke.startswith("="):
            for ch in stroke[1:]:
                press([ch])
        else:
            press(["Alt_L" if p == "alt" else p for p in stroke.split("+")])
        time.sleep(0.4)


def close(title):
    w = wait(title, 30)
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = w
    event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, w, 0, 0, ctypes.byref(event))
    x11.XSync(display, 0)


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
    root = x11.XDefaultRootWindow(display)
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
    if command == "wait":
        wait(title, float(sys.argv[3]) if len(sys.argv) > 3 else 30)
    elif command == "keys":
        keys(title, sys.argv[3:])
    elif command == "shot":
        shot(title)
    elif command == "list":
        for w, text in mapped():
            print(hex(w), text)
    elif command == "gone":
        deadline = time.time() + (float(sys.argv[3]) if len(sys.argv) > 3 else 30)
        while find(title):
            if time.time() > deadline:
                sys.exit("xdrive: the window \"%s\" stays" % title)
            time.sleep(0.2)
    elif command == "close":
        close(title)
    else:
        sys.exit(__doc__)
