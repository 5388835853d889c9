#!/usr/bin/env python3
"""Holds the rooms of the program to their direction of includes.

Each room may include only the rooms listed for it (and itself). The ground (base/) sits on the
emulated PC alone, so every room may lean on it; app/ is the top and nothing includes it.
Exits non-zero, naming every include that goes the wrong way.
"""
import pathlib
import re
import sys

# Who may include whom. The table is a direction: no room reaches back down-up, so folders cannot
# form a circle while every include keeps to it.
ALLOWED = {
    "platform": set(),
    "base": {"platform"},
    "image": {"base", "platform"},
    "mesh": {"base", "platform", "image"},
    "match": {"base", "platform", "image", "mesh"},
    "morph": {"base", "platform", "image", "mesh"},
    "anim": {"base", "platform", "image", "morph"},
    "ui": {"base", "platform", "image", "mesh", "match", "morph", "anim"},
    "app": {"base", "platform", "image", "mesh", "match", "morph", "anim", "ui"},
}

# Includes that still run against the direction, file by file, until they are mended. One that
# is no longer there must leave this list too, so that it only shrinks.
PENDING = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.MULTILINE)


def acyclic(graph):
    state = {}

    def visit(node):
        if state.get(node) == "open":
            return False
        if state.get(node) == "done":
            return True
        state[node] = "open"
        ok = all(visit(n) for n in graph[node])
        state[node] = "done"
        return ok

    return all(visit(n) for n in graph)


def check(top, pending=None):
    """The includes of the tree at top that go the wrong way, as lines to print."""
    pending = PENDING if pending is None else pending
    wrong = []
    seen_pending = set()
    for room, allowed in ALLOWED.items():
        folder = top / room
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            name = path.relative_to(top).as_posix()
            for target in sorted(set(INCLUDE.findall(path.read_text(errors="replace")))):
                if target == room or target in allowed:
                    continue
                if (name, target) in pending:
                    seen_pending.add((name, target))
                    continue
                wrong.append(f"{name} includes {target}/, which {room}/ may not include")
    for name, target in sorted(pending - seen_pending):
        if (top / name).exists() or not (top / name.split("/")[0]).is_dir():
            wrong.append(f"{name} no longer includes {target}/: take it off the pending list")
        else:
            wrong.append(f"{name} is gone: take it off the pending list")
    return wrong


def self_test():
    """The check itself must see a wrong include, a reach into app/ and a stale pending entry."""
    import tempfile

    with tempfile.TemporaryDirectory() as scratch:
        top = pathlib.Path(scratch)
        files = {
            "base/settings.h": '#include "platform/terminal.h"\n',
            "image/reader.cpp": '#include "base/settings.h"\n#include "app/main_loop.h"\n',
            "platform/terminal.h": '#include "ui/prompts.h"\n',
            "mesh/point_drag.cpp": '#include "image/reader.h"\n',
            "morph/warp_display.cpp": '#include "ui/buttons.h"\n',
        }
        for name, text in files.items():
            (top / name).parent.mkdir(parents=True, exist_ok=True)
            (top / name).write_text(text)
        pending = {("mesh/point_drag.cpp", "morph"), ("morph/warp_display.cpp", "ui")}
        found = "\n".join(check(top, pending))
    expected = [
        "image/reader.cpp includes app/",
        "platform/terminal.h includes ui/",
        "mesh/point_drag.cpp no longer includes morph/",
    ]
    missing = [e for e in expected if e not in found]
    unexpected = [w for w in ("base/settings.h", "morph/warp_display.cpp") if w in found]
    if missing or unexpected:
        print("include check self-test failed; missing", missing, "unexpected", unexpected)
        print(found)
        return 1
    print("include check self-test: ok")
    return 0


def main():
    assert acyclic(ALLOWED), "the table of rooms itself has a circle"
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    wrong = check(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "."))
    for line in wrong:
        print("include check:", line)
    if wrong:
        return 1
    print(f"include check: the rooms keep their direction ({len(PENDING)} pending)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
