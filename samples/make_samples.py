#!/usr/bin/env python3
"""Writes the two revisions of the sample plan (plan-rev1.dxf, plan-rev2.dxf): a small floor plan
with walls, doors (a block with an attribute), columns, room labels, dimensions and a hatch. The
second revision differs in a handful of entities of each kind. Run it again after changing it; the
files it writes are kept in the repository."""

import math
import sys


class Drawing:
    def __init__(self):
        self.lines = []

    def tag(self, code, value):
        self.lines.append("%3d" % code)
        self.lines.append(str(value))

    def tags(self, *pairs):
        for code, value in pairs:
            self.tag(code, value)

    def text(self):
        return "\n".join(self.lines) + "\n"


def number(value):
    return repr(float(value))


def header(d, seed):
    d.tags((0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1015"), (9, "$DWGCODEPAGE"), (3, "ANSI_1252"),
           (9, "$INSUNITS"), (70, 4), (9, "$HANDSEED"), (5, "%X" % seed), (0, "ENDSEC"))


LAYERS = [("0", 7), ("WALLS", 7), ("DOORS", 3), ("COLUMNS", 5), ("TEXT", 2), ("DIMS", 1), ("HATCH", 8)]


def tables(d):
    d.tags((0, "SECTION"), (2, "TABLES"))
    d.tags((0, "TABLE"), (2, "LTYPE"), (5, "5"), (330, "0"), (100, "AcDbSymbolTable"), (70, 1))
    d.tags((0, "LTYPE"), (5, "14"), (330, "5"), (100, "AcDbSymbolTableRecord"), (100, "AcDbLinetypeTableRecord"),
           (2, "Continuous"), (70, 0), (3, "Solid line"), (72, 65), (73, 0), (40, number(0)), (0, "ENDTAB"))
    d.tags((0, "TABLE"), (2, "LAYER"), (5, "2"), (330, "0"), (100, "AcDbSymbolTable"), (70, len(LAYERS)))
    for i, (name, colour) in enumerate(LAYERS):
        d.tags((0, "LAYER"), (5, "%X" % (0x10 + i)), (330, "2"), (100, "AcDbSymbolTableRecord"),
               (100, "AcDbLayerTableRecord"), (2, name), (70, 0), (62, colour), (6, "Continuous"))
    d.tag(0, "ENDTAB")
    d.tags((0, "TABLE"), (2, "STYLE"), (5, "3"), (330, "0"), (100, "AcDbSymbolTable"), (70, 1))
    d.tags((0, "STYLE"), (5, "1A"), (330, "3"), (100, "AcDbSymbolTableRecord"), (100, "AcDbTextStyleTableRecord"),
           (2, "Standard"), (70, 0), (40, number(0)), (41, number(1)), (50, number(0)), (71, 0), (42, number(2.5)),
           (3, "txt"), (4, ""), (0, "ENDTAB"))
    d.tags((0, "TABLE"), (2, "APPID"), (5, "9"), (330, "0"), (100, "AcDbSymbolTable"), (70, 1))
    d.tags((0, "APPID"), (5, "1B"), (330, "9"), (100, "AcDbSymbolTableRecord"), (100, "AcDbRegAppTableRecord"),
           (2, "ACAD"), (70, 0), (0, "ENDTAB"))
    d.tags((0, "TABLE"), (2, "DIMSTYLE"), (5, "A"), (330, "0"), (100, "AcDbSymbolTable"), (70, 1),
           (100, "AcDbDimStyleTable"))
    d.tags((0, "DIMSTYLE"), (105, "27"), (330, "A"), (100, "AcDbSymbolTableRecord"), (100, "AcDbDimStyleTableRecord"),
           (2, "Standard"), (70, 0), (40, number(1)), (41, number(2.5)), (140, number(2.5)), (0, "ENDTAB"))
    d.tags((0, "TABLE"), (2, "BLOCK_RECORD"), (5, "1"), (330, "0"), (100, "AcDbSymbolTable"), (70, 4))
    for handle, name in [("1F", "*Model_Space"), ("1E", "*Paper_Space"), ("30", "DOOR"), ("31", "*D1"), ("32", "*D2")]:
        d.tags((0, "BLOCK_RECORD"), (5, handle), (330, "1"), (100, "AcDbSymbolTableRecord"),
               (100, "AcDbBlockTableRecord"), (2, name))
    d.tags((0, "ENDTAB"), (0, "ENDSEC"))


def block(d, begin, end, owner, name, entities, layer="0"):
    d.tags((0, "BLOCK"), (5, begin), (330, owner), (100, "AcDbEntity"), (8, layer), (100, "AcDbBlockBegin"), (2, name),
           (70, 2 if name == "DOOR" else (1 if name.startswith("*D") else 0)), (10, number(0)), (20, number(0)),
           (30, number(0)), (3, name), (1, ""))
    entities()
    d.tags((0, "ENDBLK"), (5, end), (330, owner), (100, "AcDbEntity"), (8, layer), (100, "AcDbBlockEnd"))


def line(d, handle, owner, layer, a, b, colour=None):
    d.tags((0, "LINE"), (5, handle), (330, owner), (100, "AcDbEntity"), (8, layer))
    if colour is not None:
        d.tag(62, colour)
    d.tags((100, "AcDbLine"), (10, number(a[0])), (20, number(a[1])), (30, number(0)),
           (11, number(b[0])), (21, number(b[1])), (31, number(0)))


def text(d, handle, owner, layer, at, height, value):
    d.tags((0, "TEXT"), (5, handle), (330, owner), (100, "AcDbEntity"), (8, layer), (100, "AcDbText"),
           (10, number(at[0])), (20, number(at[1])), (30, number(0)), (40, number(height)), (1, value),
           (100, "AcDbText"))


def dimension_block(d, begin, end, record, name, a, b, y, label):
    def inside():
        line(d, "%X" % (int(begin, 16) + 1), record, "0", (a, y), (b, y))
        line(d, "%X" % (int(begin, 16) + 2), record, "0", (a, 0), (a, y + 1))
        line(d, "%X" % (int(begin, 16) + 3), record, "0", (b, 0), (b, y + 1))
        text(d, "%X" % (int(begin, 16) + 4), record, "0", ((a + b) / 2 - 2, y + 0.5), 1.8, label)
    block(d, begin, end, record, name, inside)


def blocks(d, rev):
    d.tags((0, "SECTION"), (2, "BLOCKS"))
    block(d, "20", "21", "1F", "*Model_Space", lambda: None)
    block(d, "22", "23", "1E", "*Paper_Space", lambda: None)

    def door():
        line(d, "33", "30", "0", (0, 0), (0, 9))
        d.tags((0, "ARC"), (5, "34"), (330, "30"), (100, "AcDbEntity"), (8, "0"), (100, "AcDbCircle"),
               (10, number(0)), (20, number(0)), (30, number(0)), (40, number(9)), (100, "AcDbArc"),
               (50, number(0)), (51, number(90)))
        d.tags((0, "ATTDEF"), (5, "35"), (330, "30"), (100, "AcDbEntity"), (8, "0"), (100, "AcDbText"),
               (10, number(1)), (20, number(1)), (30, number(0)), (40, number(1.5)), (1, ""),
               (100, "AcDbAttributeDefinition"), (3, "Door number"), (2, "NUM"), (70, 0))
    block(d, "36", "37", "30", "DOOR", door)
    dimension_block(d, "40", "45", "31", "*D1", 0, 600 if rev == 1 else 650, -30, "6000" if rev == 1 else "6500")
    dimension_block(d, "46", "4B", "32", "*D2", 0, 400, -45, "4000")
    d.tag(0, "ENDSEC")


def lwpolyline(d, handle, layer, points, closed=True, colour=None):
    d.tags((0, "LWPOLYLINE"), (5, handle), (330, "1F"), (100, "AcDbEntity"), (8, layer))
    if colour is not None:
        d.tag(62, colour)
    d.tags((100, "AcDbPolyline"), (90, len(points)), (70, 1 if closed else 0), (43, number(0)))
    for x, y in points:
        d.tags((10, number(x)), (20, number(y)))


def insert_door(d, handle, at, rotation, number_text, attrib_handle, seqend_handle):
    d.tags((0, "INSERT"), (5, handle), (330, "1F"), (100, "AcDbEntity"), (8, "DOORS"), (100, "AcDbBlockReference"),
           (66, 1), (2, "DOOR"), (10, number(at[0])), (20, number(at[1])), (30, number(0)), (50, number(rotation)))
    d.tags((0, "ATTRIB"), (5, attrib_handle), (330, handle), (100, "AcDbEntity"), (8, "DOORS"), (100, "AcDbText"),
           (10, number(at[0] + 1)), (20, number(at[1] + 1)), (30, number(0)), (40, number(1.5)), (1, number_text),
           (100, "AcDbAttribute"), (2, "NUM"), (70, 0))
    d.tags((0, "SEQEND"), (5, seqend_handle), (330, handle), (100, "AcDbEntity"), (8, "DOORS"))


def circle(d, handle, layer, at, radius):
    d.tags((0, "CIRCLE"), (5, handle), (330, "1F"), (100, "AcDbEntity"), (8, layer), (100, "AcDbCircle"),
           (10, number(at[0])), (20, number(at[1])), (30, number(0)), (40, number(radius)))


def dimension(d, handle, block_name, a, b, y):
    d.tags((0, "DIMENSION"), (5, handle), (330, "1F"), (100, "AcDbEntity"), (8, "DIMS"), (100, "AcDbDimension"),
           (2, block_name), (10, number(b)), (20, number(y)), (30, number(0)), (11, number((a + b) / 2)),
           (21, number(y + 1)), (31, number(0)), (70, 32), (3, "Standard"), (100, "AcDbAlignedDimension"),
           (13, number(a)), (23, number(0)), (33, number(0)), (14, number(b)), (24, number(0)), (34, number(0)),
           (100, "AcDbRotatedDimension"))


def hatch(d, handle, points, pattern):
    solid = pattern == "SOLID"
    d.tags((0, "HATCH"), (5, handle), (330, "1F"), (100, "AcDbEntity"), (8, "HATCH"), (100, "AcDbHatch"),
           (10, number(0)), (20, number(0)), (30, number(0)), (210, number(0)), (220, number(0)), (230, number(1)),
           (2, pattern), (70, 1 if solid else 0), (71, 0), (91, 1), (92, 2), (72, 0), (73, 1), (93, len(points)))
    for x, y in points:
        d.tags((10, number(x)), (20, number(y)))
    d.tags((97, 0), (75, 0), (76, 1))
    if not solid:
        d.tags((52, number(45)), (41, number(1)), (77, 0), (78, 1), (53, number(45)), (43, number(0)),
               (44, number(0)), (45, number(-2.2)), (46, number(2.2)), (79, 0))
    d.tags((98, 0))


def entities(d, rev):
    d.tags((0, "SECTION"), (2, "ENTITIES"))
    # Outer walls; in revision 2 the east wing is 50 units longer.
    east = 600 if rev == 1 else 650
    lwpolyline(d, "100", "WALLS", [(0, 0), (east, 0), (east, 400), (0, 400)])
    lwpolyline(d, "101", "WALLS", [(10, 10), (east - 10, 10), (east - 10, 390), (10, 390)])
    # Inner walls: one moved in revision 2.
    line(d, "110", "1F", "WALLS", (250, 10), (250, 390))
    line(d, "111", "1F", "WALLS", (10, 200), (250, 200) if rev == 1 else (260, 200))
    line(d, "112", "1F", "WALLS", (400, 10), (400, 390))
    # Doors with their numbers; door D3's number changes, and revision 2 adds one.
    insert_door(d, "120", (250, 100), 90, "D1", "121", "122")
    insert_door(d, "123", (250, 300), 90, "D2", "124", "125")
    insert_door(d, "126", (400, 150), 90, "D3" if rev == 1 else "D3a", "127", "128")
    if rev == 2:
        insert_door(d, "200", (120, 200), 0, "D4", "201", "202")
    # Columns: one is gone in revision 2.
    circle(d, "130", "COLUMNS", (100, 100), 8)
    circle(d, "131", "COLUMNS", (100, 300), 8)
    if rev == 1:
        circle(d, "132", "COLUMNS", (500, 200), 8)
    # Room labels: one renamed, one added.
    text(d, "140", "1F", "TEXT", (100, 150), 10, "Office")
    text(d, "141", "1F", "TEXT", (100, 350), 10, "Meeting")
    text(d, "142", "1F", "TEXT", (300, 200), 10, "Hall" if rev == 1 else "Lobby")
    if rev == 2:
        text(d, "203", "1F", "TEXT", (480, 200), 10, "Store")
    d.tags((0, "MTEXT"), (5, "143"), (330, "1F"), (100, "AcDbEntity"), (8, "TEXT"), (100, "AcDbMText"),
           (10, number(20)), (20, number(-60)), (30, number(0)), (40, number(6)), (41, number(300)), (71, 1),
           (1, "Ground floor plan\\PScale 1:100" + ("" if rev == 1 else ", revision B")))
    # Dimensions: the overall length follows the longer wing.
    dimension(d, "150", "*D1", 0, east, -30)
    dimension(d, "151", "*D2", 0, 400, -45)
    # A hatched core; its pattern changes in revision 2.
    hatch(d, "160", [(410, 20), (east - 20, 20), (east - 20, 120), (410, 120)], "SOLID" if rev == 1 else "ANSI31")
    # A 2D polyline with vertices (a stair outline); revision 2 adds a vertex.
    d.tags((0, "POLYLINE"), (5, "170"), (330, "1F"), (100, "AcDbEntity"), (8, "WALLS"), (100, "AcDb2dPolyline"),
           (66, 1), (10, number(0)), (20, number(0)), (30, number(0)), (70, 0))
    points = [(270, 220), (380, 220), (380, 380)] + ([] if rev == 1 else [(270, 380)])
    for i, (x, y) in enumerate(points):
        d.tags((0, "VERTEX"), (5, "%X" % (0x171 + i)), (330, "170"), (100, "AcDbEntity"), (8, "WALLS"),
               (100, "AcDbVertex"), (100, "AcDb2dVertex"), (10, number(x)), (20, number(y)), (30, number(0)))
    d.tags((0, "SEQEND"), (5, "17F"), (330, "170"), (100, "AcDbEntity"), (8, "WALLS"))
    d.tag(0, "ENDSEC")


def objects(d):
    d.tags((0, "SECTION"), (2, "OBJECTS"), (0, "DICTIONARY"), (5, "C"), (330, "0"), (100, "AcDbDictionary"),
           (281, 1), (0, "ENDSEC"))


def make(rev):
    d = Drawing()
    header(d, 0x300)
    tables(d)
    blocks(d, rev)
    entities(d, rev)
    objects(d)
    d.tag(0, "EOF")
    return d.text()


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for rev in (1, 2):
        with open("%s/plan-rev%d.dxf" % (folder, rev), "w", newline="\r\n") as out:
            out.write(make(rev))
