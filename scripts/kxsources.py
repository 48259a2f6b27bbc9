"""What the checks of changed sources share: a build's compile commands, the tree files a source reads
through its includes, and the files changed since a revision."""
import json, os, re, shlex, subprocess

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def entries(build):
    return json.load(open(os.path.join(build, "compile_commands.json")))


def changed_files(root, rev):
    """The tree's files changed since rev, the working tree's changes and new files too."""
    def git(*args):
        return subprocess.run(["git", "-C", root, *args], check=True, capture_output=True, text=True).stdout.split("\n")
    names = git("diff", "--name-only", rev, "--") + git("ls-files", "--others", "--exclude-standard")
    return {os.path.join(root, p) for p in names if p}


class Includes:
    """Every tree file a file reads when compiled: itself and what it includes, through headers too,
    found beside it or in the tree's include folders as the compiles name them."""

    def __init__(self, root, build, compiles):
        self.closures = {}
        self.bases = [root]
        build = os.path.abspath(build)
        for entry in compiles:
            args = shlex.split(entry["command"])
            for i, arg in enumerate(args):
                if arg.startswith("-I"):
                    folder = os.path.normpath(arg[2:] or (args[i + 1] if i + 1 < len(args) else ""))
                    if folder.startswith(root + os.sep) and not folder.startswith(build) and folder not in self.bases:
                        self.bases.append(folder)

    def direct(self, path):
        try:
            text = open(path, encoding="utf-8", errors="replace").read()
        except OSError:
            return []
        found = []
        for name in INCLUDE.findall(text):
            for base in (os.path.dirname(path), *self.bases):
                candidate = os.path.normpath(os.path.join(base, name))
                if os.path.isfile(candidate):
                    found.append(candidate)
                    break
        return found

    def closure(self, path):
        if path in self.closures:
            return self.closures[path]
        self.closures[path] = {path}  # a cycle ends here
        whole = {path}
        for h in self.direct(path):
            whole |= self.closure(h)
        self.closures[path] = whole
        return whole


def batch_sources(batch):
    """The sources a batch file includes, as paths."""
    folder = os.path.dirname(batch)
    return [os.path.normpath(os.path.join(folder, rel)) for rel in INCLUDE.findall(open(batch).read())]


def is_batch(path):
    return re.search(r"/batch_[0-9]+\.cpp$", path) is not None
