/*
 * Writes a synthetic ASCII DXF drawing as a stream of code and value lines, collected in a memory
 * buffer and passed to the file in large chunks. The output is determined by the entity count and
 * the drawing kind alone, so two kinds written with the same count can be compared entity by
 * entity. Sections go out in a fixed order, and the handles written as owners must match those
 * given to the tables, block records and inserts. Ranges of handles are laid out before the first
 * line is written, because the header already states the seed above them.
 */
#include "LargeDrawing.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace bench {
namespace {

// Handles of the fixed objects; entities are numbered from kFirstEntityHandle on.
constexpr unsigned kModelSpaceRecord = 0x1F;
constexpr unsigned kPaperSpaceRecord = 0x1B;
constexpr unsigned kBlockRecord = 0x20;
// The fixed objects, including the tables, layers, dictionary and block parts numbered by literals
// below, must all stay under this value; the highest of them is 0x3B.
constexpr unsigned kFirstEntityHandle = 0x100;

// Buffers the text of one file without owning it: the FILE must stay open until this object is
// destroyed, since the destructor writes what is left.
class DxfText {
public:
    explicit DxfText(std::FILE* file) : file_(file) { buffer_.reserve(1 << 20); }
    ~DxfText() { Flush(); }

    // Right-aligns the code to three characters, so 0 becomes two spaces and a 0, while 330 fills
    // the width.
    void Code(int code)
    {
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
        const auto width = static_cast<size_t>(end - digits);
        if (width < 3) buffer_.append(3 - width, ' ');
        buffer_.append(digits, width);
        buffer_ += '\n';
    }
    void Text(int code, std::string_view value)
    {
        Code(code);
        buffer_.append(value);
        buffer_ += '\n';
        // Flushing 4096 bytes short of the reserved size leaves room for the next pair, so the
        // buffer does not normally grow.
        if (buffer_.size() > (1 << 20) - 4096) Flush();
    }
    // Pads on the left to the given width, so 2 with width 6 gets five spaces in front; a longer
    // number is written whole.
    void Int(int code, long value, int width)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        std::string text(digits, end);
        if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
        Text(code, text);
    }
    // Writes the shortest text that reads back as the same double. A whole number such as 10
    // becomes 10.0 to stay recognisable as a real, while 1e+05 already has an exponent and is left
    // alone.
    void Real(int code, double value)
    {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        std::string text(digits, end);
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
        Text(code, text);
    }
    // Handles are written in hexadecimal without a prefix; to_chars gives lower-case digits, so
    // 0x1f is raised to 1F here.
    void Handle(int code, unsigned handle)
    {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, handle, 16).ptr;
        for (char* c = digits; c < end; ++c)
            if (*c >= 'a') *c = static_cast<char>(*c - 'a' + 'A');
        Text(code, std::string_view(digits, static_cast<size_t>(end - digits)));
    }
    // The coordinates of a point sit ten codes apart: 10, 20, 30 for a first point and 11, 21, 31
    // for a second. Z is always 0.
    void Point(int code, double x, double y)
    {
        Real(code, x);
        Real(code + 10, y);
        Real(code + 20, 0.0);
    }
    bool Flush()
    {
        const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
        buffer_.clear();
        return ok;
    }

private:
    std::FILE* file_;
    std::string buffer_;
};

void EntityStart(DxfText& dxf, std::string_view type, unsigned handle, unsigned owner, std::string_view layer, std::string_view subclass)
{
    dxf.Text(0, type);
    dxf.Handle(5, handle);
    dxf.Handle(330, owner);
    dxf.Text(100, "AcDbEntity");
    dxf.Text(8, layer);
    dxf.Text(100, subclass);
}

void TableStart(DxfText& dxf, std::string_view name, unsigned handle, int count)
{
    dxf.Text(0, "TABLE");
    dxf.Text(2, name);
    dxf.Handle(5, handle);
    dxf.Handle(330, 0);
    dxf.Text(100, "AcDbSymbolTable");
    dxf.Int(70, count, 6);
}

// The owner 1 is the handle under which the BLOCK_RECORD table is started, so the two must change
// together.
void BlockRecord(DxfText& dxf, unsigned handle, std::string_view name)
{
    dxf.Text(0, "BLOCK_RECORD");
    dxf.Handle(5, handle);
    dxf.Handle(330, 1);
    dxf.Text(100, "AcDbSymbolTableRecord");
    dxf.Text(100, "AcDbBlockTableRecord");
    dxf.Text(2, name);
}

// Reserves four handles from the given one, and the end marker takes the fourth even when the
// block is empty. That is why the callers space their blocks as 0x30, 0x34 and 0x38.
void Block(DxfText& dxf, unsigned record, unsigned handle, std::string_view name, bool withContent)
{
    EntityStart(dxf, "BLOCK", handle, record, "0", "AcDbBlockBegin");
    dxf.Text(2, name);
    dxf.Int(70, withContent ? 2 : 0, 6);
    dxf.Point(10, 0, 0);
    dxf.Text(3, name);
    dxf.Text(1, "");
    if (withContent) {
        EntityStart(dxf, "CIRCLE", handle + 1, record, "0", "AcDbCircle");
        dxf.Point(10, 0, 0);
        dxf.Real(40, 1.0);
        EntityStart(dxf, "ATTDEF", handle + 2, record, "0", "AcDbText");
        dxf.Point(10, 0, -2);
        dxf.Real(40, 0.5);
        dxf.Text(1, "");
        dxf.Text(100, "AcDbAttributeDefinition");
        dxf.Text(3, "Tag?");
        dxf.Text(2, "TAG");
        dxf.Int(70, 0, 6);
    }
    EntityStart(dxf, "ENDBLK", handle + 3, record, "0", "AcDbBlockEnd");
}

void Attribute(DxfText& dxf, unsigned handle, unsigned owner, double x, double y, std::string_view tag, size_t n)
{
    EntityStart(dxf, "ATTRIB", handle, owner, "0", "AcDbText");
    dxf.Point(10, x, y);
    dxf.Real(40, 0.5);
    dxf.Text(1, std::string(tag) + "-" + std::to_string(n));
    dxf.Text(100, "AcDbAttribute");
    dxf.Text(2, tag);
    dxf.Int(70, 0, 6);
}

}  // namespace

bool WriteLargeDrawing(const std::string& path, size_t entityCount, DrawingKind kind)
{
    // Declared ahead of the writer, so that it is destroyed after it and the writer's last flush
    // still finds the file open.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    DxfText dxf(file.get());
    // Entities take up to four handles each (INSERT, two ATTRIBs, SEQEND). The revision's new lines
    // come after them; the unrelated drawing's entities start above every handle of the original.
    const unsigned entityHandles = static_cast<unsigned>(entityCount) * 4;
    const unsigned firstAdded = kFirstEntityHandle + entityHandles + 1;
    const bool renumbered = kind == DrawingKind::kUnrelated || kind == DrawingKind::kRenumberedRevision;
    const bool revised = kind == DrawingKind::kRevision || kind == DrawingKind::kRenumberedRevision;
    const unsigned firstEntity = renumbered ? firstAdded + entityHandles : kFirstEntityHandle;
    // The seed must exceed every handle in the file. With 1,000 entities the original starts at
    // 256 and gets the seed 4267, while the revision's three new lines take 4257 to 4259.
    const unsigned handSeed = firstEntity + entityHandles + static_cast<unsigned>(entityCount / 100) + 1;

    dxf.Text(0, "SECTION");
    dxf.Text(2, "HEADER");
    dxf.Text(9, "$ACADVER");
    dxf.Text(1, "AC1015");
    dxf.Text(9, "$ACADMAINTVER");
    dxf.Int(70, 20, 6);
    dxf.Text(9, "$DWGCODEPAGE");
    dxf.Text(3, "ANSI_1252");
    dxf.Text(9, "$HANDSEED");
    dxf.Handle(5, handSeed);
    dxf.Text(0, "ENDSEC");

    dxf.Text(0, "SECTION");
    dxf.Text(2, "CLASSES");
    dxf.Text(0, "ENDSEC");

    dxf.Text(0, "SECTION");
    dxf.Text(2, "TABLES");
    TableStart(dxf, "LAYER", 2, 2);
    for (auto [handle, name] : {std::pair<unsigned, const char*>{0x10, "0"}, {0x11, "WALLS"}}) {
        dxf.Text(0, "LAYER");
        dxf.Handle(5, handle);
        dxf.Handle(330, 2);
        dxf.Text(100, "AcDbSymbolTableRecord");
        dxf.Text(100, "AcDbLayerTableRecord");
        dxf.Text(2, name);
        dxf.Int(70, 0, 6);
        dxf.Int(62, 7, 6);
        dxf.Text(6, "Continuous");
    }
    dxf.Text(0, "ENDTAB");
    TableStart(dxf, "BLOCK_RECORD", 1, 3);
    BlockRecord(dxf, kModelSpaceRecord, "*Model_Space");
    BlockRecord(dxf, kPaperSpaceRecord, "*Paper_Space");
    BlockRecord(dxf, kBlockRecord, "TAGGED");
    dxf.Text(0, "ENDTAB");
    dxf.Text(0, "ENDSEC");

    dxf.Text(0, "SECTION");
    dxf.Text(2, "BLOCKS");
    Block(dxf, kModelSpaceRecord, 0x30, "*Model_Space", false);
    Block(dxf, kPaperSpaceRecord, 0x34, "*Paper_Space", false);
    Block(dxf, kBlockRecord, 0x38, "TAGGED", true);
    dxf.Text(0, "ENDSEC");

    dxf.Text(0, "SECTION");
    dxf.Text(2, "ENTITIES");
    unsigned handle = firstEntity;
    // The renumbered revision's new lines come after its own entities.
    unsigned added = renumbered ? firstEntity + entityHandles : firstAdded;
    for (size_t i = 0; i < entityCount; ++i) {
        // Entities lie on a grid of 1000 columns with a spacing of 10, so entity 1234 is at
        // 2340.125, 10.375. Both fractions are exact in binary, which keeps the written numbers
        // short.
        double x = static_cast<double>(i % 1000) * 10.0 + 0.125;
        const double y = static_cast<double>(i / 1000) * 10.0 + 0.375;
        const std::string_view layer = i % 3 ? "0" : "WALLS";
        // The changed entity of each hundred goes through the five types in turn.
        const size_t hundred = i / 100;
        // Hundred 3 changes entity 303, an LWPOLYLINE, and moves it. The type repeats every 5
        // hundreds and the change every 3, so 15 hundreds cover each pairing once.
        const bool changed = revised && i % 100 == hundred % 5;
        if (changed && hundred % 3 == 0) x += 1.0;
        // Skipping the handles keeps later entities on the numbers they have in the matching
        // unrevised drawing. Entity 101, a CIRCLE, gives up one and entity 404, an INSERT, four.
        if (changed && hundred % 3 == 1) {
            handle += i % 5 == 4 ? 4 : 1;  // deleted: its handles stay unused
            continue;
        }
        // The new line draws on its own counter, so it shifts no other handle; the entity itself
        // follows unchanged.
        if (changed && hundred % 3 == 2) {
            EntityStart(dxf, "LINE", added++, kModelSpaceRecord, layer, "AcDbLine");
            dxf.Point(10, x, y + 5.0);
            dxf.Point(11, x + 2.5, y + 5.0);
        }
        switch (i % 5) {
        case 0:
            EntityStart(dxf, "LINE", handle++, kModelSpaceRecord, layer, "AcDbLine");
            dxf.Point(10, x, y);
            dxf.Point(11, x + 7.5, y + 2.25);
            break;
        case 1:
            EntityStart(dxf, "CIRCLE", handle++, kModelSpaceRecord, layer, "AcDbCircle");
            dxf.Point(10, x, y);
            dxf.Real(40, 1.0 + static_cast<double>(i % 7) * 0.5);
            break;
        case 2:
            EntityStart(dxf, "TEXT", handle++, kModelSpaceRecord, layer, "AcDbText");
            dxf.Point(10, x, y);
            dxf.Real(40, 2.5);
            dxf.Text(1, "Room " + std::to_string(i));
            dxf.Text(100, "AcDbText");
            break;
        case 3:
            EntityStart(dxf, "LWPOLYLINE", handle++, kModelSpaceRecord, layer, "AcDbPolyline");
            // The count must match the four vertices written below, and the flag 1 closes the
            // outline.
            dxf.Int(90, 4, 9);
            dxf.Int(70, 1, 6);
            dxf.Real(43, 0.0);
            // Gives the corners of a rectangle 5 wide and 3 high, in order round it. Point is not
            // used because it would add a Z to each vertex.
            for (int v = 0; v < 4; ++v) {
                dxf.Real(10, x + (v == 1 || v == 2 ? 5.0 : 0.0));
                dxf.Real(20, y + (v >= 2 ? 3.0 : 0.0));
            }
            break;
        default: {
            const unsigned insert = handle++;
            EntityStart(dxf, "INSERT", insert, kModelSpaceRecord, layer, "AcDbBlockReference");
            // Announces that attributes follow, which makes the closing SEQEND necessary. They are
            // owned by the insert and use its x, so a moved insert takes them along.
            dxf.Int(66, 1, 6);
            dxf.Text(2, "TAGGED");
            dxf.Point(10, x, y);
            Attribute(dxf, handle++, insert, x, y - 2, "TAG", i);
            Attribute(dxf, handle++, insert, x, y - 3, "NOTE", i);
            EntityStart(dxf, "SEQEND", handle++, insert, layer, "AcDbEntity");
            break;
        }
        }
    }
    dxf.Text(0, "ENDSEC");

    dxf.Text(0, "SECTION");
    dxf.Text(2, "OBJECTS");
    dxf.Text(0, "DICTIONARY");
    dxf.Handle(5, 0xC);
    dxf.Handle(330, 0);
    dxf.Text(100, "AcDbDictionary");
    dxf.Int(281, 1, 6);
    dxf.Text(0, "ENDSEC");
    dxf.Text(0, "EOF");
    // The last bytes go from the buffer to stdio and on to the system while failure can still be
    // returned; the result of the later fclose is dropped by the pointer.
    return dxf.Flush() && std::fflush(file.get()) == 0;
}

std::string BenchFolder()
{
    // An empty TMPDIR counts as unset.
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/dwgdelta-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace bench
