#!/usr/bin/env python3
# Two unattended runs on one port, side by side: KXInit /READ= and, up to DELAY seconds later, /WRITE=
# of the A4 sample, against one kx-devsim on a pseudo-terminal. Counts exit codes and the error lines;
# a run ending 2 with no line or the "cause not known" line is printed whole. Run under taskset -c 2-7.
#   two-runs-one-port.py BUILD PAIRS [PARALLEL]   (PROTO=3, DELAY=0, NOTES=1 for the run steps)
import os, subprocess, sys, tempfile, collections, concurrent.futures, time
build = sys.argv[1]; pairs = int(sys.argv[2]); par = int(sys.argv[3]) if len(sys.argv) > 3 else 1
proto = os.environ.get("PROTO", "3")
program = os.path.join(build, "app/kxinit/KXInit")
devsim = os.path.join(build, "tools/devsim/kx-devsim")
sample = os.path.abspath("samples/A4-D3-80.xml")
def env_for(home):
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=home,
                QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0", KXINIT_DEBUG_NOTES=os.environ.get("NOTES","0"))
def pair(i):
    with tempfile.TemporaryDirectory() as h1, tempfile.TemporaryDirectory() as h2, tempfile.TemporaryDirectory() as h0:
        sim = subprocess.Popen([devsim, "--protocol", proto, "--password", "1234"], stdout=subprocess.PIPE, text=True, env=env_for(h0))
        port = sim.stdout.readline().strip()
        a = subprocess.Popen([program, "/PORT=" + port, "/READ=", "/PASSWORD=1234"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env_for(h1))
        import random; time.sleep(random.uniform(0, float(os.environ.get("DELAY","0"))))
        b = subprocess.Popen([program, "/PORT=" + port, "/WRITE=" + sample, "/PASSWORD=1234"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env_for(h2))
        ea = a.communicate(timeout=300)[1].decode(errors="replace"); eb = b.communicate(timeout=300)[1].decode(errors="replace")
        sim.terminate(); sim.wait()
        return (a.returncode, ea), (b.returncode, eb)
codes = collections.Counter(); lines = collections.Counter(); bad = []
with concurrent.futures.ThreadPoolExecutor(par) as ex:
    for i, res in enumerate(ex.map(pair, range(pairs))):
        for kind, (rc, err) in zip(("read", "write"), res):
            codes[(kind, rc)] += 1
            notes = [l for l in err.splitlines() if not l.startswith("step ") and not l.startswith("note") and "plugin" not in l and "Pulse" not in l]
            key = (kind, rc, " | ".join(l for l in notes if l.strip())[:200])
            lines[key] += 1
            if rc == 2 and ("without a known cause" in err or not notes):
                bad.append((i, kind, err))
print("codes:", dict(codes))
for k, v in sorted(lines.items(), key=lambda x: -x[1]): print(v, k)
print("BAD", len(bad))
for i, kind, err in bad[:5]:
    print("---- pair", i, kind); print(err[-6000:])
