// The drawing as the DXF file holds it: a flat sequence of objects, each a run of tags starting at
// a group-0 tag (SECTION, TABLE, LINE, ENDSEC, EOF ... are all objects). Nothing is interpreted
// here and nothing is dropped, so writing the sequence back gives the file again. Values stay as
// the file's bytes (or as bytes encoded the same way for edited values) and are decoded on demand.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dxf {

// How a group code's value is stored and read; the table of code ranges lives in GroupCodeKinds.cpp.
enum class ValueKind : uint8_t {
    Text,    // strings, names, and in ASCII DXF everything is text on the line
    Handle,  // hex text: 5, 105, 320-369, 390-399, 480-481, 1005
    Real,    // 8-byte double in binary DXF
    Int16,   // 2 bytes in binary DXF
    Int32,   // 4 bytes
    Int64,   // 8 bytes
    Bool,    // 290-299: one byte in binary DXF
    Binary,  // 310-319, 1004: hex text in ASCII, length byte + bytes in binary
};

ValueKind KindOfGroupCode(int groupCode);
// The bytes a value of this kind takes in binary DXF; 0 for the kinds stored with their length
// (texts, handles, binary chunks).
size_t BinaryWidthOf(ValueKind kind);

enum class FileForm : uint8_t { Ascii, Binary };

// Which section an object lies in; objects outside any section (the EOF marker) are None.
enum class SectionKind : uint8_t { None, Header, Classes, Tables, Blocks, Entities, Objects, Thumbnail, Other };

struct Tag {
    int16_t code = 0;
    uint8_t inPool = 0;   // 0: value bytes lie in Drawing::fileBytes; 1: in Drawing::pool
    // 0 for the drawing's usual layout. Otherwise, for a tag read from the file, how the file wrote
    // it, so that an odd layout is written back as it was: ASCII: bits 0-6 the length of the code
    // line with its line end, 127 for 127 or more (a code of width 4, a tab, a trailing blank, the
    // other line end), bit 7 the value line's own line end differs from the drawing's (or the file
    // ends without one); binary with one-byte codes: 1 if a code below 255 was written with the 255
    // escape. Tags made by the Make* functions have 0.
    uint8_t layout = 0;
    uint32_t offset = 0;  // of the value bytes: the value line without its line end (ASCII), or the
    uint32_t length = 0;  // encoded value (binary: string without its NUL, raw number bytes, chunk bytes)
};
static_assert(sizeof(Tag) == 12, "a drawing of a million entities holds tens of millions of tags");

// The tags before the first group 0 (999 comments some writers put at the top of the file) form
// an object of their own, the only one that does not start with group 0.
struct Object {
    uint32_t firstTag = 0;    // index into Drawing::tags (unless edited)
    uint32_t tagCount = 0;    // the group-0 tag included
    int32_t edited = -1;      // index into Drawing::editedTags once the tags were changed
    SectionKind section = SectionKind::None;  // SECTION and ENDSEC carry the section they open or close
    bool omitted = false;     // erased: not written
};

// Text encoding of a drawing's strings: a code page up to AC1018, UTF-8 from AC1021.
struct TextEncoding {
    bool utf8 = false;
    std::string codePage = "ANSI_1252";  // the $DWGCODEPAGE value
};

// Of one entity type (as DXF names it): how many entities the DWG converter read from the DWG file
// and how many of them its DXF holds.
struct DwgEntityCount {
    std::string type;
    uint32_t read = 0;
    uint32_t carried = 0;
};

// A file's bytes as a drawing holds them: read into memory, or a large regular file mapped from
// the system's cache (no copy, no fresh pages). A mapped file that shrinks while it is held does not
// end the program: the pages it lost read as zeros from then on, and Lost() tells (MappedFile.cpp).
// Copies share a mapping; it goes with the last of them.
class FileBytes {
public:
    struct Mapping;
    FileBytes() = default;
    FileBytes(std::string bytes) : m_owned(std::move(bytes)) {}
    FileBytes& operator=(std::string bytes)
    {
        m_owned = std::move(bytes);
        m_mapping.reset();
        m_mapped = nullptr;
        m_mappedSize = 0;
        return *this;
    }
    // The regular file open as `fd` (size bytes) mapped; false, and nothing held, where it cannot be.
    bool Map(int fd, size_t size);

    std::string_view view() const { return m_mapped ? std::string_view(m_mapped, m_mappedSize) : std::string_view(m_owned); }
    operator std::string_view() const { return view(); }
    const char* data() const { return view().data(); }
    size_t size() const { return view().size(); }
    bool empty() const { return size() == 0; }
    size_t rfind(char c, size_t before) const { return view().rfind(c, before); }
    bool Mapped() const { return m_mapping != nullptr; }
    bool Lost() const;  // part of a mapped file was cut off under it

private:
    std::string m_owned;
    std::shared_ptr<const Mapping> m_mapping;
    const char* m_mapped = nullptr;  // the mapping's bytes, while there is one
    size_t m_mappedSize = 0;
};

// The form, layout and encoding fields say how the values' bytes are encoded; changing them does
// not convert the drawing.
struct Drawing {
    FileBytes fileBytes;                 // the whole file as read
    std::string pool;                    // bytes of values written after loading
    FileForm form = FileForm::Ascii;
    bool crlf = false;                   // ASCII line ends as the file had them
    bool paddedCodes = true;             // group codes right-aligned to width 3, the usual layout
    bool paddedInts = false;             // ASCII integers right-aligned (16-bit to width 6, 32-bit to 9)
    bool oneByteCodes = false;           // binary DXF of R12 and before: one-byte group codes
    int version = 0;                     // $ACADVER as a number: 1009 for AC1009 ... 1032; 0 if absent
    std::string dwgRelease;              // read from a DWG file of this version mark ("AC1032"), converted
    std::vector<DwgEntityCount> dwgLosses;  // the types of which the converter carried fewer than it read
    TextEncoding encoding;
    std::vector<Tag> tags;
    std::vector<Object> objects;         // storage, in file order as read; new objects are appended
    std::vector<uint32_t> order;         // the objects' indices in the order they are written
    // A deque, so that the vector EditTags returns stays valid while other objects are edited.
    std::deque<std::vector<Tag>> editedTags;
    // Once an object is edited its run in `tags` is read no more. In a drawing of at least this many
    // tags, the memory pages of `tags` that hold only such runs go back to the system: recolouring
    // a whole drawing would otherwise hold every entity's tags twice.
    size_t releaseDeadTagsFrom = size_t(1) << 20;
    // Bytes after the EOF marker (a DOS end-of-file byte, padding), written back after it.
    uint32_t tailOffset = 0;
    uint32_t tailLength = 0;

    std::span<const Tag> TagsOf(const Object& object) const;
    std::span<const Tag> TagsOf(uint32_t objectIndex) const { return TagsOf(objects[objectIndex]); }
    // The object's tags as an editable vector (copied out of the shared run on first edit).
    std::vector<Tag>& EditTags(uint32_t objectIndex);
    // Appends a new object of the given tags to storage (not to order); returns its index.
    uint32_t AddObject(std::vector<Tag> tags, SectionKind section);

    // How many pages of `tags` went back to the system (what the tests look at).
    size_t ReleasedTagPages() const { return deadTags.releasedPages; }

    std::string_view Bytes(const Tag& tag) const
    {
        const char* source = tag.inPool ? pool.data() : fileBytes.data();
        return std::string_view(source + tag.offset, tag.length);
    }

private:
    // Bytes of runs still read, per memory page of `tags`, counted from `countedFor` on the first edit.
    struct DeadTagPages {
        const Tag* countedFor = nullptr;
        size_t pageSize = 0;
        std::vector<uint16_t> liveBytes;
        size_t storedInOrder = 0;                   // objects stored in file order, runs one after another
        size_t pendingFirst = 0, pendingCount = 0;  // dead pages not yet given back, one stretch
        size_t releasedPages = 0;
    };
    DeadTagPages deadTags;
    void CopyOut(Object& object);  // the object's run into editedTags, with room for an edit
    void CountLiveTagPages();
    void CountRun(const Object& object, bool dies, std::vector<size_t>* sparse = nullptr);
    void RunIsDead(const Object& object);
    void ReleasePendingPages();
};

// ---- Values -----------------------------------------------------------------------------------
// Decoding reads the tag as its kind; a value that does not parse gives 0 (numbers) and ok=false.
// ASCII numbers are read after trimming blanks; in binary DXF a number is read from its bytes by
// the kind of its group code (a text value of a numeric code is parsed as text).

double RealValue(const Drawing& drawing, const Tag& tag, bool* ok = nullptr);
int64_t IntValue(const Drawing& drawing, const Tag& tag, bool* ok = nullptr);  // Int16/32/64, Bool
uint64_t HandleValue(const Drawing& drawing, const Tag& tag, bool* ok = nullptr);  // hex; 0 (ok) if empty
// The text decoded to UTF-8: code page or UTF-8 by the drawing's encoding, \U+XXXX and \M+nXXXX
// escapes, and in ASCII files the caret escapes (^J, ^ , ^@ ...).
std::string TextValue(const Drawing& drawing, const Tag& tag);
std::string BinaryValue(const Drawing& drawing, const Tag& tag);  // the chunk's bytes

// Encoding a new value: the bytes go to the pool, in the drawing's form, encoding and escapes.
// Characters the drawing's code page lacks become \U+XXXX; control characters become carets in
// ASCII files. A binary-form chunk holds at most 255 bytes (the host writes 127 a tag): split longer
// data into several tags.
Tag MakeRealTag(Drawing& drawing, int code, double value);
Tag MakeIntTag(Drawing& drawing, int code, int64_t value);
Tag MakeHandleTag(Drawing& drawing, int code, uint64_t handle);
Tag MakeTextTag(Drawing& drawing, int code, std::string_view utf8);
Tag MakeBinaryTag(Drawing& drawing, int code, std::string_view bytes);

// ---- Files ------------------------------------------------------------------------------------

enum class ReadStatus { Ok, FileAccessError, NotDxf, IsDwg, Damaged, TooLarge };

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    uint64_t where = 0;      // line number (ASCII, from 1) or byte offset (binary) of the fault
    std::string message;     // why; with Ok, a fault that was tolerated (a missing EOF), else empty
};

// Reads a whole DXF file (ASCII or binary, any release), or a DWG file (it starts with "AC10")
// converted to DXF (DwgConversion.h). On a damaged file the status says why and where; the drawing
// is then left empty. Files of 4 GiB or more are refused with TooLarge (offsets are 32-bit). No
// exception leaves these functions. ReadDrawingBytes reads DXF only.
ReadResult ReadDrawingFile(const std::string& path, Drawing& drawing);
ReadResult ReadDrawingBytes(std::string bytes, Drawing& drawing);

// The whole of a regular file, in one allocation; FileAccessError or TooLarge when it cannot be.
ReadResult ReadFileBytes(const std::string& path, std::string& bytes);
// The same, a large file mapped rather than read (FileBytes).
ReadResult ReadFileBytes(const std::string& path, FileBytes& bytes);

// What tells one state of a file from another: the file (device and inode), its size, and its
// modification and status-change times to the nanosecond. The modification time can be set back
// by anyone who may write the file; the status-change time moves with every write and cannot.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the regular file a path names (links followed); false when there is none.
bool IdentifyFile(const std::string& path, FileIdentity& identity);

// Writes the objects in `order`, omitted ones left out, in the drawing's own form. The file is
// replaced atomically. Returns false when it cannot be written. It is written piece by piece as
// StreamDrawing hands the pieces over; 0 chooses the pieces' size and the threads by its size.
// With `written`, the identity of the file as it was written, taken from the file itself.
bool WriteDrawingFile(const Drawing& drawing, const std::string& path, size_t pieceBytes = 0, size_t threads = 0,
                      FileIdentity* written = nullptr);
// A large drawing is serialised in runs side by side; runs 0 chooses their number by its size.
std::string WriteDrawingBytes(const Drawing& drawing, size_t runs = 0);

// The bytes WriteDrawingBytes gives, handed over in pieces of about `pieceBytes` (0: a few MB)
// that `threads` threads serialise side by side (0: by the drawing's size), each piece as soon as
// every piece before it is serialised and its place in the file is known; the calls may come from
// several threads at once and in any order of offsets. Only a few pieces are held at a time.
// Returns false once a call returns false or a piece fails; the pieces then on their way end
// there, and no piece is taken after.
using PieceWriter = std::function<bool(uint64_t offset, std::string_view bytes)>;
bool StreamDrawing(const Drawing& drawing, const PieceWriter& write, size_t pieceBytes = 0, size_t threads = 0);

// Splits a file into tags and nothing more: the floor the loader is measured against. Counts the
// tags up to the EOF marker or the first fault.
size_t CountTagsOnly(std::string_view bytes);

// ---- Header -----------------------------------------------------------------------------------

// The value tags of a header variable ("$HANDSEED": its group 5; "$EXTMIN": 10, 20, 30), that is
// the tags after its group 9 up to the next one; empty when the drawing has no such variable.
std::span<const Tag> HeaderVariable(const Drawing& drawing, std::string_view name);

}  // namespace dxf
