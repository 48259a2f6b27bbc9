#!/usr/bin/env python3
"""Writes, one a line, the shell commands that check with clang, syntax only, the sources the fuzz build
compiles besides the targets' own: the libraries, tools and programs, each batch or lone source as the
build given compiles it (its flags and include paths, its generated headers). The tests and the
generated code (moc, resources) are left out; with a revision, so is every unit none of whose files
(sources and the tree's headers they include) changed since it. A command that fails names its unit
and prints the compiler's errors; its whole output stays in the log folder.
Usage: clang-sources.py <build folder> <clang++> <log folder> <source tree> [revision]"""
import os, re, shlex, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kxsources

build, clang, logs, root = (os.path.abspath(a) if i != 1 else a for i, a in enumerate(sys.argv[1:5]))
rev = sys.argv[5] if len(sys.argv) > 5 else None
entries = kxsources.entries(build)
includes = kxsources.Includes(root, build, entries)
changed = kxsources.changed_files(root, rev) if rev else None
for entry in entries:
    source, folder = entry["file"], entry["directory"]
    args = shlex.split(entry["command"])
    if "-o" not in args:
        continue
    obj = args[args.index("-o") + 1]
    in_build = source.startswith(folder + os.sep)
    if obj.startswith("tests/") or "_autogen/" in source or "/.rcc/" in source:
        continue
    if in_build and not kxsources.is_batch(source):
        continue
    units = kxsources.batch_sources(source) if in_build else [source]
    if changed is not None and all(includes.closure(u).isdisjoint(changed) for u in units):
        continue
    i = args.index("-o")
    del args[i:i + 2]
    while args and (args[0].endswith("ccache") or args[0] == "--"):
        args = args[1:]
    args = [clang] + [a for a in args[1:] if a not in ("-MD",)] + ["-fsyntax-only"]
    name = os.path.relpath(source, folder if in_build else root)
    log = os.path.join(logs, re.sub(r"[^A-Za-z0-9]", "_", obj) + ".log")
    print(f"cd {shlex.quote(folder)} && {shlex.join(args)} >{shlex.quote(log)} 2>&1 || "
          f"{{ echo 'fuzz.clang_build: clang refuses {name}'; grep -m 5 'error:' {shlex.quote(log)}; exit 1; }}")
