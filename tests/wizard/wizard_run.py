#!/usr/bin/env python3
"""End to end on a display of its own: the built wizard, driven by its keys in one language, saves the
configuration of a KXA7 for a new user whose home folder holds "Å", "Č" and "ß", and hands it to the
KXInit beside it.

  wizard_run.py LANGUAGE write|open|full WIZARD KX-DEVSIM LANGUAGE-FOLDER [KX9-T]

write: the write is confirmed; the wizard starts KXInit "/write2=<file>", which writes the file into
kx-devsim (an A4-D3-80, protocol 5, password 1234) as the port and password the user's settings and
environment give; closed as a user closes it, it ends with 3. The device then holds exactly what an
unattended KXInit /WRITE=<file> writes (exit code 1), but for the clock the write sets.
open: the write is declined with Return, the question's default; the wizard starts KXInit with the file alone, which opens it and, closed,
ends with 0.
full: the wizard runs on a full disk (a file-size limit below its file's size): it says it cannot save
and leaves no file, empty or cut, behind.
KX9-T: the same for a KX9-T (kx-devsim a B5-12-F0 3.00 T); the tool keeps the battery input's texts in its
language, and the file already carries them: the hand-over ends with no note of a change and the tool's
title without "(changed)".
"""
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

language, mode, wizard, devsim, lang_folder = sys.argv[1:6]
device = sys.argv[6] if len(sys.argv) > 6 else "KXA7"
device_args = ["--type", "B5-12-F0", "--version", "3.00", "--variant", "T"] if device == "KX9-T" else []
kxinit = os.path.join(os.path.dirname(wizard), "KXInit")
SKIP = 77


def fail(why):
    print("FAILED (%s, %s): %s" % (language, mode, why))
    for name in sorted(os.listdir(tmp)):
        if name.endswith(".log"):
            print("--- " + name)
            with open(os.path.join(tmp, name), errors="replace") as log:
                print("".join(log.readlines()[-20:]))
    if "xdrive" in globals() and os.environ.get("KX_SCREENSHOT_DIR"):
        xdrive.shot(os.path.join(os.environ["KX_SCREENSHOT_DIR"], "wizard-%s-%s-failure.png" % (language, mode)))
    raise SystemExit(1)


def text(key):
    """The language's text of key, as its file gives it (the first entry of that name)."""
    with open(os.path.join(lang_folder, language + ".lng"), encoding="utf-8-sig") as f:
        found = re.search(r'^%s="(.*)"' % re.escape(key), f.read(), re.M)
    return found.group(1) if found else fail("no %s in the %s language file" % (key, language))


def texts_text(key):
    """The text of key in the language file's [Texts] section, which the wizard's own messages take."""
    with open(os.path.join(lang_folder, language + ".lng"), encoding="utf-8-sig") as f:
        sections = f.read().split("\n[Texts]\n")[1:]
    found = None
    for section in sections:
        found = found or re.search(r'^%s="(.*)"' % re.escape(key), section.split("\n[", 1)[0], re.M)
    return found.group(1) if found else fail("no %s in the Texts of the %s language file" % (key, language))


def alt(caption):
    """The Alt key of a caption: its letter after "&", else its first letter."""
    at = caption.find("&")
    return "alt+" + caption[at + 1 if at >= 0 else 0].lower()


def start_devsim(name, *extra):
    sim = subprocess.Popen([devsim, *device_args, "--protocol", "5", "--password", "1234", *extra], stdout=subprocess.PIPE,
                           stderr=open(os.path.join(tmp, name + ".log"), "w"), text=True)
    children.append(sim)
    port = sim.stdout.readline().strip()
    return sim, port if port else fail("kx-devsim did not start")


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        process.wait(30)


def without_clock(m):
    """The memory without the device clock the write sets and the checksum over it."""
    m = bytearray(m)
    if len(m) < 64:
        return bytes(m)
    inits = m[34] | m[35] << 8
    first = inits + 1 + m[inits]
    clock = first + 1 + m[first] + 1
    m[18] = m[19] = 0
    m[clock:clock + 17] = bytes(len(m[clock:clock + 17]))
    return bytes(m)


def tool_process():
    """The KXInit the wizard started: detached, it is this process's child once the wizard has gone."""
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().split(b"\0")[:-1]
        except (OSError, IndexError):
            continue
        if int(fields[1]) == os.getpid() and command and os.path.basename(command[0]) == b"KXInit":
            return int(pid), [c.decode() for c in command[1:]]
    return None


def wait_exit(pid, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.02)
    return None


def close_tool(main):
    """Closes KXInit as a user does: the message window's close button, then the main window's; the
    question whether to save the configuration is answered No."""
    def others():
        return [w for w, title in xdrive.mapped() if "KX Init" in title and w != main]
    for w in others():
        xdrive.send_close(w)
    xdrive.send_close(main)
    if others():
        xdrive.keys("KX Init", [alt(text("No"))])


tmp = tempfile.mkdtemp(prefix="kx-wizard-")
children = []
display = None
try:
    if not shutil.which("Xvfb"):
        print("no Xvfb: skipped")
        raise SystemExit(SKIP)
    # A display of its own: the runs of the three languages go side by side.
    read_end, write_end = os.pipe()
    display = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
                                "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    ready, _, _ = select.select([read_end], [], [], 30)
    number = os.read(read_end, 16).decode().strip() if ready else ""
    if not number:
        fail("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    try:
        import xdrive
    except OSError:
        print("no XTEST library: skipped")
        raise SystemExit(SKIP)

    # The user's home, settings and documents; the machine's settings in a folder of their own.
    home = os.path.join(tmp, "\u00c5sa \u010cech \u00df")
    documents = os.path.join(home, "Dokumenty")
    config = os.path.join(home, ".config")
    os.makedirs(os.path.join(config, "ZEL s.r.o."))
    os.makedirs(documents)
    with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOCUMENTS_DIR="%s"\n' % documents)
    # The user's language is the system's, as on a first start.
    settings = "[Options]\nFirstTime=0\n"
    locale = {"Czech": "cs_CZ.UTF-8", "English": "en_US.UTF-8", "Swedish": "sv_SE.UTF-8"}[language]
    env = dict(os.environ, LC_ALL=locale, HOME=home, XDG_CONFIG_HOME=config, XDG_CONFIG_DIRS=os.path.join(tmp, "machine"),
               QT_QPA_PLATFORM="xcb", KXINIT_DEBUG_NOTES="1")
    if mode == "write":
        sim, port = start_devsim("devsim", "--save", os.path.join(tmp, "memory.bin"))
        settings += "General\\CommPort=%s\n" % port
        env["KXINIT_PASSWORD"] = "1234"
    with open(os.path.join(config, "ZEL s.r.o.", "KX Init.ini"), "w") as f:
        f.write(settings)

    # The tool the wizard starts detached becomes this process's child when the wizard ends.
    ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    log = open(os.path.join(tmp, "wizard.log"), "w")

    def full_disk():
        # Writes past 4 KiB fail (EFBIG) as on a full disk; the settings file stays below that. SIGXFSZ
        # stays as the system sets it: the wizard itself keeps it from ending the wizard.
        import resource
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))

    run = subprocess.Popen([wizard, "/DEV=" + device], env=env, stdout=log, stderr=subprocess.STDOUT,
                           preexec_fn=full_disk if mode == "full" else None)
    children.append(run)
    title = device
    xdrive.wait(title, 60)
    # Welcome -> user: the phone number typed after a blank -> output file (the proposal) -> finish.
    next_, finish = alt(text("WizardNext")), alt(text("WizardFinish"))
    xdrive.keys(title, [next_, "space", "=420123", next_, next_, finish])
    if mode == "full":
        folder = os.path.join(documents, "ZEL", "KX Init")
        xdrive.wait(texts_text("Error"), 60)
        if os.environ.get("KX_SCREENSHOT_DIR"):
            xdrive.shot(os.path.join(os.environ["KX_SCREENSHOT_DIR"], "wizard-%s-full-disk.png" % language))
        xdrive.keys(texts_text("Error"), [alt(text("No"))])
        with open(os.path.join(tmp, "wizard.log"), errors="replace") as f:
            if "wizard save: cannot write" not in f.read():
                fail("the failed save is not in the notes")
        left = os.listdir(folder) if os.path.isdir(folder) else []
        if left:
            fail("the failed save left %s" % left)
        if run.poll() is not None:
            fail("the wizard ended after the failed save")
        print("%s: on a full disk the wizard said it cannot save and left no file" % language)
        raise SystemExit(0)
    # Return keeps the device as it is: the write takes its Alt key.
    xdrive.keys(text("ReallyWriteTitle"), [alt(text("Yes")) if mode == "write" else "Return"])
    code = run.wait(60)
    if code != 0:
        fail("the wizard ended with %s" % code)
    folder = os.path.join(documents, "ZEL", "KX Init")
    saved = os.listdir(folder) if os.path.isdir(folder) else []
    if len(saved) != 1:
        fail("no configuration saved in %s" % folder)
    file = os.path.join(folder, saved[0])
    content = open(file, encoding="utf-8", errors="replace").read()
    if 'phone="420123"' not in content or 'code="9573"' not in content:
        fail("the phone number or the access code is not in the file")

    found = xdrive.until(tool_process, 30, "the wizard started no KXInit")
    pid, arguments = found
    expected = ["/write2=" + file] if mode == "write" else [file]
    if arguments != expected:
        fail("KXInit was started with %s, not %s" % (arguments, expected))
    main = xdrive.wait("KX Init", 60)
    if mode == "write":
        def written():
            with open(os.path.join(tmp, "wizard.log"), errors="replace") as f:
                return "write ended" in f.read()
        xdrive.until(written, 150, "KXInit did not write")
        # The result stands in the message window before the window is closed.
        xdrive.until(lambda: len([w for w, t in xdrive.mapped() if "KX Init" in t]) > 1, 30, "no result shown")
        # A good write of the KX9's file leaves nothing the tool changed on its own.
        changed = "(%s)" % text("ConfigurationChangedInCaption")
        if device == "KX9-T" and any(changed in t for w, t in xdrive.mapped() if w == main):
            fail("the tool's title says %s after a good write" % changed)
    close_tool(main)
    code = wait_exit(pid, 60)
    if code != (3 if mode == "write" else 0):
        fail("KXInit ended with %s after its close" % code)
    if mode == "open":
        print("%s: the wizard's file was opened in KXInit, which closed with 0" % language)
        raise SystemExit(0)

    stop(sim)
    memory = open(os.path.join(tmp, "memory.bin"), "rb").read()
    if b"Jan Nov" not in memory:
        fail("the sample user is not in the device")
    # The number typed after a blank is the user's: 6 digits, national, 42 01 23 as semi-octets.
    if bytes.fromhex("0681241032") not in memory:
        fail("the user's phone number is not in the device")
    # The template's station name: the Czech one in Czech, the English one otherwise.
    if (b"MOJE STANICE" if language == "Czech" else b"MY STATION") not in memory:
        fail("the station name is not in the device")
    # Unattended, the same file ends with 1 and leaves the same memory.
    sim, port = start_devsim("devsim2", "--save", os.path.join(tmp, "memory2.bin"))
    with open(os.path.join(tmp, "kxinit.log"), "w") as out:
        code = subprocess.run([kxinit, "/PORT=" + port, "/WRITE=" + file, "/PASSWORD=1234"], env=env, stdout=out,
                              stderr=subprocess.STDOUT, timeout=200).returncode
    if code != 1:
        fail("KXInit /WRITE= ended with %s, not 1" % code)
    if text("LoadChanges") in open(os.path.join(tmp, "kxinit.log"), encoding="utf-8", errors="replace").read():
        fail("the tool changed the wizard's file on its own: " + open(os.path.join(tmp, "kxinit.log")).read())
    stop(sim)
    if without_clock(open(os.path.join(tmp, "memory2.bin"), "rb").read()) != without_clock(memory):
        fail("the device holds other bytes than the file's")
    print("%s: the wizard's configuration was handed over and written into kx-devsim as the file says" % language)
except SystemExit as stopped:
    if isinstance(stopped.code, str):  # the drive's own failure: with the logs and the screen
        fail(stopped.code)
    raise
finally:
    for process in children:
        if process.poll() is None:
            process.kill()
    found = tool_process() if "xdrive" in globals() else None
    if found:
        os.kill(found[0], signal.SIGKILL)
    if display:
        display.kill()
    shutil.rmtree(tmp, ignore_errors=True)
