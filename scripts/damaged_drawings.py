#!/usr/bin/env python3
"""Writes a corpus of damaged and hostile drawings into a folder, as pairs to compare.

Every case is a folder of its own with old/<name> and new/<name> (the same file name, as a user
compares two revisions), and a settings.ini for a module placed in it. What each case holds
is said by its folder name. Nothing here is kept in the tree: some cases are megabytes.
"""
import os
import random
import sys

HEADER = ("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDLING\n 70\n1\n"
          "  9\n$HANDSEED\n  5\n{seed:X}\n  0\nENDSEC\n")


def line(handle, x0, y0, x1, y1, layer="0"):
    return (f"  0\nLINE\n  5\n{handle:X}\n  8\n{layer}\n 10\n{x0}\n 20\n{y0}\n 30\n0.0\n"
            f" 11\n{x1}\n 21\n{y1}\n 31\n0.0\n")


def insert(handle, block, x=0.0):
    return f"  0\nINSERT\n  5\n{handle:X}\n  8\n0\n  2\n{block}\n 10\n{x}\n 20\n0.0\n 30\n0.0\n"


def drawing(entities, blocks="", seed=0x10000):
    text = HEADER.format(seed=seed)
    if blocks:
        text += "  0\nSECTION\n  2\nBLOCKS\n" + blocks + "  0\nENDSEC\n"
    return text + "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n"


def plain(count=12):
    return drawing("".join(line(0x40 + i, 0.0, float(i), 1.0, float(i)) for i in range(count)))


def nested(levels, inserts_per_block, top_reference):
    """B0 inserts B1 and so on; each block has a line. Handles are distinct per entity."""
    parts = []
    handle = 0x100
    for level in range(levels):
        name = f"B{level}"
        parts.append(f"  0\nBLOCK\n  8\n0\n  2\n{name}\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n{name}\n")
        parts.append(line(handle, 0.0, 1.0, 1.0, 1.0))
        handle += 1
        if level + 1 < levels:
            for copy in range(inserts_per_block):
                parts.append(insert(handle, f"B{level + 1}", float(copy)))
                handle += 1
        parts.append("  0\nENDBLK\n  8\n0\n")
    entities = line(0x20, 0.0, -1.0, 1.0, -1.0) + (insert(0x21, "B0") if top_reference else "")
    return drawing(entities, "".join(parts), seed=handle + 1)


def write(folder, name, old, new, settings=""):
    """The pair, and settings.ini for a module placed in the folder: results go to folder/results."""
    for side, content in (("old", old), ("new", new)):
        os.makedirs(os.path.join(folder, side), exist_ok=True)
        with open(os.path.join(folder, side, name), "wb") as out:
            out.write(content if isinstance(content, bytes) else content.encode("utf-8", "surrogateescape"))
    os.makedirs(os.path.join(folder, "results"), exist_ok=True)
    with open(os.path.join(folder, "settings.ini"), "w") as out:
        out.write("[CMP]\nTempPath=" + os.path.join(os.path.abspath(folder), "results") + "\n" + settings)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: damaged_drawings.py FOLDER")
    root = sys.argv[1]
    os.makedirs(root, exist_ok=True)
    rng = random.Random(15)
    good = plain()
    good_bytes = good.encode()

    cases = {}
    for cut in (0, 1, 7, len(good_bytes) // 3, len(good_bytes) // 2, len(good_bytes) - 5):
        cases[f"truncated-{cut}"] = good_bytes[:cut]
    for flip in range(8):
        damaged = bytearray(good_bytes)
        for _ in range(4):
            damaged[rng.randrange(len(damaged))] ^= 1 << rng.randrange(8)
        cases[f"byte-flips-{flip}"] = bytes(damaged)
    cases["huge-values"] = plain().replace(" 10\n0.0\n", " 10\n1e308\n", 3).replace(" 11\n1.0\n", " 11\n-1e308\n", 2)
    cases["huge-group-code"] = good.replace(" 10\n0.0\n", "99999999999999999999\n0.0\n", 1)
    cases["long-line"] = good.replace("  8\n0\n", "  8\n" + "L" * 2_000_000 + "\n", 1)
    cases["bad-utf8"] = good_bytes.replace(b"  8\n0\n", b"  8\n\xff\xfe\xc3(\xe2\x82\n", 2)
    cases["binary-garbage"] = bytes(rng.randrange(256) for _ in range(4096))
    for name, old in cases.items():
        write(os.path.join(root, name), "plan.dxf", old, good)
        write(os.path.join(root, name + "-as-new"), "plan.dxf", good, old)

    # A coordinate changed to nan must show as a change.
    write(os.path.join(root, "nan-coordinate"), "plan.dxf", good, good.replace(" 10\n0.0\n", " 10\nnan\n", 1))
    # A chain of nested blocks whose top reference is deleted in the new drawing.
    write(os.path.join(root, "deep-chain"), "chain.dxf", nested(100_000, 1, True), nested(100_000, 1, False))
    # Blocks that insert the next twice: 2^30 paths through a few kilobytes.
    write(os.path.join(root, "shared-blocks"), "shared.dxf", nested(30, 2, True), nested(30, 2, False))
    # Status colours that are no colours.
    for value in ("red", "", "0", "256", "-5", "1e20"):
        settings = "".join(f"{key}={value}\n" for key in ("COLORADD", "COLORDELETE", "COLORMODIFY"))
        label = value if value else "empty"
        write(os.path.join(root, f"colour-{label}"), "plan.dxf", plain(12), plain(10), settings)
    # A FIFO named as a drawing (the runner makes it: a FIFO cannot be kept in an archive of files).
    os.makedirs(os.path.join(root, "fifo", "old"), exist_ok=True)
    write(os.path.join(root, "fifo"), "plan-new.dxf", good, good)
    fifo = os.path.join(root, "fifo", "old", "plan.dxf")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    os.replace(os.path.join(root, "fifo", "new", "plan-new.dxf"), os.path.join(root, "fifo", "new", "plan.dxf"))
    os.remove(os.path.join(root, "fifo", "old", "plan-new.dxf"))


if __name__ == "__main__":
    main()
