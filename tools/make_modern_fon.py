#!/usr/bin/python3
"""Builds fonts/MODERN.FON, the stroke font "modern", from the Hershey simplex roman glyphs.

Usage: tools/make_modern_fon.py [SOURCE.jhf] [OUTPUT.FON]
The source defaults to Debian's hershey-fonts-data (futural.jhf, ASCII 32..126 in order).
The output is the program's own text font format (see platform/graphics_fonts.cpp): glyph
coordinates are moved so that x starts at the glyph's left bound and y at the cell's top.
"""
import sys

SOURCE = "/usr/share/hershey-fonts/futural.jhf"
# The cell runs from the capitals' top (-12) to the descenders' bottom (+16) of the Hershey grid.
CELL_TOP = -12
CELL_BOTTOM = 16
SPACE_ADVANCE = 17


def read_glyphs(path):
    """Returns (left, right, strokes) per glyph; records may wrap over several lines."""
    glyphs = []
    with open(path, encoding="ascii") as f:
        text = f.read().split("\n")
    i = 0
    while i < len(text):
        line = text[i]
        i += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * count and i < len(text):
            data += text[i]
            i += 1
        pairs = [data[k:k + 2] for k in range(0, 2 * count, 2)]
        left = ord(pairs[0][0]) - ord("R")
        right = ord(pairs[0][1]) - ord("R")
        strokes, current = [], []
        for p in pairs[1:]:
            if p == " R":
                if current:
                    strokes.append(current)
                current = []
                continue
            current.append((ord(p[0]) - ord("R"), ord(p[1]) - ord("R")))
        if current:
            strokes.append(current)
        glyphs.append((left, right, strokes))
    return glyphs


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else "fonts/MODERN.FON"
    # The file holds ASCII 32..126 and, last, a block for 127 that no label uses.
    glyphs = read_glyphs(source)[:95]
    if len(glyphs) != 95:
        sys.exit(f"{source}: expected the 95 printable ASCII glyphs, found {len(glyphs)}")
    # The nominal character width a size's wN asks for is the capitals' mean advance, so that
    # mixed-case text comes out a little narrower than N pixels a character.
    capitals = [right - left for left, right, _ in glyphs[ord("A") - 32:ord("Z") - 32 + 1]]
    average = round(sum(capitals) / len(capitals))
    lines = ["TARVIK-FONT 1",
             "# The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the",
             "# U. S. National Bureau of Standards. See fonts/README.md.",
             "typeface modern",
             f"cell {CELL_BOTTOM - CELL_TOP} {average}"]
    for code, (left, right, strokes) in enumerate(glyphs, start=32):
        if code == 32:
            # A value box is a button labelled with five blanks, and the value area refilled
            # inside it reaches 53 layout units to the right of the box's edge: a blank one unit
            # wider than Hershey's keeps the box's right edge outside that area at every size.
            right = left + SPACE_ADVANCE
        parts = [" ".join(f"{x - left},{y - CELL_TOP}" for x, y in s) for s in strokes]
        lines.append(f"glyph {code} {right - left} " + ";".join(parts))
    # The count of glyphs closes the file, so that a reader knows one cut short.
    lines.append(f"end {len(glyphs)}")
    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
