// Objects as data lists: the entity name, then the object's groups (a point's x, y and z as one
// item), then the extended data asked for. An entity's groups are those of the host's list for its
// class (EntityListShapes.h); other objects give theirs as the drawing holds them.
#include "DatabaseImpl.h"
#include "dxf/TagQueries.h"
#include "EntityListShapes.h"
#include "ListKinds.h"

#include <acdocman.h>
#include <adslib.h>
#include <dbmain.h>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

using arx::DatabaseImpl;
using arx::kNone;

namespace {

// Released items and texts wait for the next lists: a comparison builds and drops two lists of
// some twenty items and half a dozen texts for every pair of entities. Each thread keeps its own,
// so that lists may be read side by side (an item taken on one thread and released on another just
// changes lists). They are blocks of the C library, each its own, as callers may free an item or a
// text themselves or put a text of their own in its place. A text block is kept by the size the
// library says it holds, so one a caller put in serves as well as any. The lists are chained
// through the blocks themselves and the items' head is plain thread-local data, read without a
// guard; when a thread ends (or at exit, for the first thread) its blocks go back to the C library,
// and one released on that thread after that (by a static object that ends later) is freed at once.
// The library is linked by the host, not loaded later, so the items' head lives in the fast
// thread-local model; what else a thread keeps is on the heap behind it, so that the library's part
// of that static block stays small (a module may still load the library late).
constexpr size_t kTextSizes[] = {32, 64, 128, 256};  // bytes
constexpr size_t kTextClasses = std::size(kTextSizes);
constexpr uint32_t kFreeItemsKept = 4096;
constexpr uint32_t kFreeTextsKept = 2048;  // of each size

struct FreeBlock {
    FreeBlock* next;
};

struct Kept {
    FreeBlock* texts[kTextClasses] = {};
    uint32_t textCount[kTextClasses] = {};
    // The last short pointer text read, in its drawing's form, and the handle it names.
    char pointer[16] = {};
    uint8_t pointerSize = 0xFF;  // none
    dxf::FileForm pointerForm = dxf::FileForm::Ascii;
    uint64_t pointerHandle = 0;
};

struct FreeBlocks {
    resbuf* items;
    Kept* kept;  // made as the thread's end is first watched
    uint32_t itemCount;
    bool watched;  // the thread's end will release them
    bool ended;
};

static_assert(std::is_trivially_destructible_v<FreeBlocks>);
thread_local __attribute__((tls_model("initial-exec"))) FreeBlocks t_free;

struct FreeBlocksRelease {
    ~FreeBlocksRelease()
    {
        for (resbuf* item = t_free.items; item;) {
            resbuf* next = item->rbnext;
            std::free(item);
            item = next;
        }
        if (Kept* kept = t_free.kept) {
            for (FreeBlock* list : kept->texts) {
                for (FreeBlock* block = list; block;) {
                    FreeBlock* next = block->next;
                    std::free(block);
                    block = next;
                }
            }
            delete kept;
        }
        t_free.items = nullptr;
        t_free.kept = nullptr;
        t_free.ended = true;
    }
};

// Whether blocks may be kept: only once the thread's end is watched, never after it.
bool MayKeep()
{
    if (t_free.watched) return !t_free.ended;
    static thread_local FreeBlocksRelease release;  // met once a thread: the general model serves
    (void)&release;
    t_free.kept = new (std::nothrow) Kept;  // without it, texts are just freed
    t_free.watched = true;
    return !t_free.ended;
}

// Room for `characters` and the terminator.
ACHAR* NewText(size_t characters)
{
    const size_t bytes = (characters + 1) * sizeof(ACHAR);
    for (size_t c = 0; c < kTextClasses; ++c) {
        if (bytes > kTextSizes[c]) continue;
        Kept* kept = t_free.kept;
        if (FreeBlock* block = kept ? kept->texts[c] : nullptr) {
            kept->texts[c] = block->next;
            --kept->textCount[c];
            return reinterpret_cast<ACHAR*>(block);
        }
        return static_cast<ACHAR*>(std::malloc(kTextSizes[c]));
    }
    return static_cast<ACHAR*>(std::malloc(bytes));
}

// `keep`: what MayKeep() says, asked once for a whole list.
void ReleaseText(void* text, bool keep)
{
    if (!text) return;
    Kept* kept = keep ? t_free.kept : nullptr;
    const size_t holds = malloc_usable_size(text);
    for (size_t c = kTextClasses; kept && c-- > 0;) {
        if (holds < kTextSizes[c]) continue;
        if (kept->textCount[c] >= kFreeTextsKept) break;
        auto* block = static_cast<FreeBlock*>(text);
        block->next = kept->texts[c];
        kept->texts[c] = block;
        ++kept->textCount[c];
        return;
    }
    std::free(text);
}

ACHAR* CopyText(const std::string& utf8)
{
    std::basic_string<ACHAR> text = arx::ToAchar(utf8);
    ACHAR* copy = NewText(text.size());
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(ACHAR));
    return copy;
}

// A text made for a list: plain ASCII goes straight into the list's buffer.
ACHAR* CopyUtf8(std::string_view utf8)
{
    ACHAR* copy = NewText(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            ReleaseText(copy, MayKeep());
            return CopyText(std::string(utf8));
        }
        copy[i] = static_cast<ACHAR>(c);
    }
    copy[utf8.size()] = 0;
    return copy;
}

// Whether eight bytes hold one that a plain text never does: 0x80 or more, a backslash, a caret
// (an escape of ASCII files) or a NUL.
bool HoldsEscapeOrOther(uint64_t bytes, bool carets)
{
    constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const auto anyZero = [&](uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    uint64_t found = (bytes & kHighs) | anyZero(bytes) | anyZero(bytes ^ (kOnes * '\\'));
    if (carets) found |= anyZero(bytes ^ (kOnes * '^'));
    return found != 0;
}

// A tag's text as the list holds it. Most texts are plain ASCII without escapes, and go straight
// from the file's bytes into the list's buffer, checked eight bytes at a time.
ACHAR* TextOf(const dxf::Drawing& drawing, const dxf::Tag& tag)
{
    const std::string_view bytes = drawing.Bytes(tag);
    const bool carets = drawing.form == dxf::FileForm::Ascii;
    const size_t size = bytes.size();
    ACHAR* copy = NewText(size);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, bytes.data() + i, 8);
        if (HoldsEscapeOrOther(eight, carets)) break;
        for (size_t k = 0; k < 8; ++k) copy[i + k] = static_cast<ACHAR>(static_cast<unsigned char>(bytes[i + k]));
    }
    for (; i < size; ++i) {
        const char c = bytes[i];
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\' || (carets && c == '^') || c == 0) {
            ReleaseText(copy, MayKeep());
            return CopyText(dxf::TextValue(drawing, tag));
        }
        copy[i] = static_cast<ACHAR>(static_cast<unsigned char>(c));
    }
    copy[size] = 0;
    return copy;
}

resbuf* NewItem(short type)
{
    resbuf* item = t_free.items;
    if (item) {
        t_free.items = item->rbnext;
        --t_free.itemCount;
        *item = resbuf{};
    } else {
        item = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    }
    item->restype = type;
    return item;
}

void ReleaseItem(resbuf* item, bool keep)
{
    if (t_free.itemCount < kFreeItemsKept && keep) {
        item->rbnext = t_free.items;
        t_free.items = item;
        ++t_free.itemCount;
    } else {
        std::free(item);
    }
}

bool IsNil(const ads_name name)
{
    return !name || (name[0] == 0 && name[1] == 0);
}

// The database and record an entity name stands for, or null.
DatabaseImpl* Resolve(const ads_name name, uint32_t& record)
{
    if (IsNil(name)) return nullptr;
    DatabaseImpl* db = DatabaseImpl::FromSerial(name[0]);
    if (!db || name[1] < 0 || static_cast<uint64_t>(name[1]) >= db->records.size()) return nullptr;
    record = static_cast<uint32_t>(name[1]);
    return db;
}

void NameOf(const DatabaseImpl& db, uint32_t record, int64_t name[2])
{
    name[0] = db.serial;
    name[1] = record;
}

bool WantsApplication(const resbuf* applications, const std::string& name)
{
    for (const resbuf* a = applications; a; a = a->rbnext) {
        if ((a->restype != RTSTR && a->restype != 1001) || !a->resval.rstring) continue;
        std::string wanted = arx::FromAchar(a->resval.rstring);
        if (wanted == "*" || arx::EqualsNoCase(wanted, name)) return true;
    }
    return false;
}

class ListBuilder {
public:
    void Add(resbuf* item)
    {
        if (!m_head) m_head = item;
        else m_tail->rbnext = item;
        m_tail = item;
    }
    resbuf* Take()
    {
        resbuf* head = m_head;
        m_head = m_tail = nullptr;
        return head;
    }
    ~ListBuilder() { acutRelRb(m_head); }

private:
    resbuf* m_head = nullptr;
    resbuf* m_tail = nullptr;
};

// Every list asks its object's type: plain printable ASCII reads as itself in every encoding, so
// only a name with escapes or other bytes is decoded.
bool IsDimensionStyle(const dxf::Drawing& d, const dxf::Tag& typeTag)
{
    const std::string_view bytes = d.Bytes(typeTag);
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '\\' && c != '^'; });
    return plain ? bytes == "DIMSTYLE" : dxf::TextValue(d, typeTag) == "DIMSTYLE";
}

// The handle a pointer's text names. Most pointers of a list name the entity's owner, the same
// for most entities of a drawing: the handle is a function of the text (in the drawing's form), so
// each thread keeps the last short text it read and its handle.
uint64_t PointerHandle(const dxf::Drawing& d, const dxf::Tag& tag)
{
    const std::string_view bytes = d.Bytes(tag);
    Kept* kept = t_free.kept;
    if (kept && bytes.size() == kept->pointerSize && d.form == kept->pointerForm &&
        std::memcmp(bytes.data(), kept->pointer, bytes.size()) == 0) {
        return kept->pointerHandle;
    }
    const uint64_t handle = dxf::HandleValue(d, tag);
    if (kept && bytes.size() <= sizeof kept->pointer) {
        std::memcpy(kept->pointer, bytes.data(), bytes.size());
        kept->pointerSize = static_cast<uint8_t>(bytes.size());
        kept->pointerForm = d.form;
        kept->pointerHandle = handle;
    }
    return handle;
}

resbuf* ItemOf(const DatabaseImpl& db, const dxf::Tag& tag, int type, int code)
{
    const dxf::Drawing& d = db.drawing;
    resbuf* item = NewItem(static_cast<short>(code));
    switch (type) {
    case RTREAL: item->resval.rreal = dxf::RealValue(d, tag); break;
    case RTSHORT: item->resval.rint = static_cast<short>(dxf::IntValue(d, tag)); break;
    case RTLONG: item->resval.rlong = static_cast<int32_t>(dxf::IntValue(d, tag)); break;
    case RTINT64: item->resval.mnInt64 = dxf::IntValue(d, tag); break;
    case RTSTR: item->resval.rstring = TextOf(d, tag); break;
    case RTENAME: {
        uint32_t target = db.FindHandle(PointerHandle(d, tag));
        if (target != kNone) NameOf(db, target, item->resval.rlname);
        break;
    }
    case RTRESBUF: {
        std::string bytes = dxf::BinaryValue(d, tag);
        size_t length = bytes.size() > 32767 ? 32767 : bytes.size();
        item->resval.rbinary.clen = static_cast<short>(length);
        item->resval.rbinary.buf = static_cast<char*>(std::malloc(length ? length : 1));
        std::memcpy(item->resval.rbinary.buf, bytes.data(), length);
        break;
    }
    default: break;
    }
    return item;
}

resbuf* ItemOf(const DatabaseImpl& db, const dxf::Tag& tag, int type)
{
    return ItemOf(db, tag, type, tag.code);
}

resbuf* PointItem(const dxf::Drawing& d, std::span<const dxf::Tag> tags, size_t first, size_t count, int code)
{
    resbuf* item = NewItem(static_cast<short>(code));
    for (size_t k = 0; k < count && k < 3; ++k) item->resval.rpoint[k] = dxf::RealValue(d, tags[first + k]);
    return item;
}

resbuf* ChunkItem(int code, std::string_view bytes)
{
    resbuf* item = NewItem(static_cast<short>(code));
    item->resval.rbinary.clen = static_cast<short>(bytes.size());
    item->resval.rbinary.buf = static_cast<char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    std::memcpy(item->resval.rbinary.buf, bytes.data(), bytes.size());
    return item;
}

// A handle as upper-case hex without leading zeros, written straight into the list's buffer.
resbuf* HandleItem(int code, uint64_t handle)
{
    static const char kDigits[] = "0123456789ABCDEF";
    ACHAR digits[17];
    int count = 0;
    uint64_t value = handle;
    do {
        digits[16 - ++count] = static_cast<ACHAR>(kDigits[value & 15]);
        value >>= 4;
    } while (value && count < 16);
    resbuf* item = NewItem(static_cast<short>(code));
    item->resval.rstring = NewText(static_cast<size_t>(count));
    std::memcpy(item->resval.rstring, digits + 16 - count, count * sizeof(ACHAR));
    item->resval.rstring[count] = 0;
    return item;
}

// A value the host's list holds that the file does not, as the code's kind.
resbuf* ValueItem(const arx::ListStep& step)
{
    resbuf* item = NewItem(step.code);
    switch (arx::ListKindOf(step.code)) {
    case RTREAL: item->resval.rreal = step.value[0]; break;
    case RTSHORT: item->resval.rint = static_cast<short>(step.value[0]); break;
    case RTLONG: item->resval.rlong = static_cast<int32_t>(step.value[0]); break;
    case RTINT64: item->resval.mnInt64 = static_cast<int64_t>(step.value[0]); break;
    case RT3DPOINT:
        for (int k = 0; k < 3; ++k) item->resval.rpoint[k] = step.value[k];
        break;
    default: break;
    }
    return item;
}

// The items of an entity's list, made as its steps are planned. Binary chunks that follow one
// another under one code are one piece of data, cut again as the host cuts it.
class ItemMaker final : public arx::ListSink {
public:
    ItemMaker(const DatabaseImpl& db, const arx::ObjectRecord& r, std::span<const dxf::Tag> tags, ListBuilder& list,
              int handleCode)
        : m_db(db), m_d(db.drawing), m_record(r), m_tags(tags), m_list(list), m_handleCode(handleCode)
    {
    }

    void AddGroup(int code, uint32_t tag, uint32_t size) override
    {
        const int kind = arx::ListKindOf(code);
        if (kind == RTRESBUF) {
            if (m_chunkCode != code) {
                Flush();
                m_chunks.clear();
                m_chunkCode = code;
            }
            m_chunks += dxf::BinaryValue(m_d, m_tags[tag]);
            return;
        }
        if (m_chunkCode) Flush();
        if (kind == RT3DPOINT) m_list.Add(PointItem(m_d, m_tags, tag, size, code));
        else m_list.Add(ItemOf(m_db, m_tags[tag], kind, code));
    }

    void Add(const arx::ListStep& step, const arx::EntityListPlan& plan) override
    {
        if (step.kind == arx::ListStep::kGroup) {
            AddGroup(step.code, step.tag, step.size);
            return;
        }
        if (m_chunkCode) Flush();
        switch (step.kind) {
        case arx::ListStep::kHandle: m_list.Add(HandleItem(m_handleCode, m_record.handle)); break;
        case arx::ListStep::kOwner: {
            resbuf* item = NewItem(step.code);
            if (m_record.owner != kNone) NameOf(m_db, m_record.owner, item->resval.rlname);
            m_list.Add(item);
            break;
        }
        case arx::ListStep::kText:
        case arx::ListStep::kStaticText: {
            resbuf* item = NewItem(step.code);
            const char* text = step.kind == arx::ListStep::kText ? plan.texts.data() + step.at : step.text;
            item->resval.rstring = CopyUtf8(std::string_view(text, step.size));
            m_list.Add(item);
            break;
        }
        case arx::ListStep::kPointer: {
            resbuf* item = NewItem(step.code);
            if (step.size != kNone) NameOf(m_db, step.size, item->resval.rlname);
            m_list.Add(item);
            break;
        }
        default: m_list.Add(ValueItem(step)); break;
        }
    }

    void Flush()
    {
        if (!m_chunkCode) return;
        for (size_t at = 0; at < m_chunks.size(); at += arx::kListChunkBytes) {
            m_list.Add(ChunkItem(m_chunkCode, std::string_view(m_chunks).substr(at, arx::kListChunkBytes)));
        }
        if (m_chunks.empty()) m_list.Add(ChunkItem(m_chunkCode, {}));
        m_chunkCode = 0;
    }

private:
    const DatabaseImpl& m_db;
    const dxf::Drawing& m_d;
    const arx::ObjectRecord& m_record;
    std::span<const dxf::Tag> m_tags;
    ListBuilder& m_list;
    int m_handleCode;
    int m_chunkCode = 0;  // the code of the chunks gathered, 0: none
    std::string m_chunks;
};

// The extended data from tag `from`, of the applications asked for (none: no extended data at
// all), leaving out the tags `skipped` (in ascending order).
void AddExtendedData(const DatabaseImpl& db, std::span<const dxf::Tag> tags, size_t from,
                     const std::vector<uint32_t>& skipped, const resbuf* applications, ListBuilder& list)
{
    if (!applications) return;
    const dxf::Drawing& d = db.drawing;
    bool inExtendedData = false;
    bool applicationWanted = false;
    size_t next = 0;
    for (size_t i = from; i < tags.size(); ++i) {
        while (next < skipped.size() && skipped[next] < i) ++next;
        if (next < skipped.size() && skipped[next] == i) continue;
        const dxf::Tag& tag = tags[i];
        if (tag.code == 1001) {
            if (!inExtendedData) {
                list.Add(NewItem(-3));
                inExtendedData = true;
            }
            applicationWanted = WantsApplication(applications, dxf::TextValue(d, tag));
        }
        if (!inExtendedData || !applicationWanted) continue;
        const int kind = acdbGroupCodeValueType(tag.code);
        if (kind == RT3DPOINT) {
            size_t count = 1;
            if (i + 1 < tags.size() && tags[i + 1].code == tag.code + 10) {
                ++count;
                if (i + 2 < tags.size() && tags[i + 2].code == tag.code + 20) ++count;
            }
            list.Add(PointItem(d, tags, i, count, tag.code));
            i += count - 1;
            continue;
        }
        list.Add(ItemOf(db, tag, kind));
    }
}

}  // namespace

int acdbGroupCodeValueType(int code)
{
    return arx::ListKindOf(code);
}

resbuf* acutNewRb(int type)
{
    return NewItem(static_cast<short>(type));
}

int acutRelRb(resbuf* list)
{
    const bool keep = list && MayKeep();
    while (list) {
        resbuf* next = list->rbnext;
        int kind = list->restype >= 5000 || list->restype < -5 ? list->restype : arx::ListKindOf(list->restype);
        if (kind == RTSTR) ReleaseText(list->resval.rstring, keep);
        if (kind == RTRESBUF) std::free(list->resval.rbinary.buf);
        ReleaseItem(list, keep);
        list = next;
    }
    return RTNORM;
}

resbuf* acutBuildList(int type, ...)
{
    ListBuilder list;
    va_list args;
    va_start(args, type);
    for (int t = type; t != 0; t = va_arg(args, int)) {
        resbuf* item = NewItem(static_cast<short>(t));
        int kind = t >= 5000 || t < -5 ? t : acdbGroupCodeValueType(t);
        switch (kind) {
        case RTSTR: {
            const ACHAR* text = va_arg(args, const ACHAR*);
            std::basic_string<ACHAR> copy = text ? text : ACRX_T("");
            item->resval.rstring = NewText(copy.size());
            std::memcpy(item->resval.rstring, copy.c_str(), (copy.size() + 1) * sizeof(ACHAR));
            break;
        }
        case RTSHORT: item->resval.rint = static_cast<short>(va_arg(args, int)); break;
        case RTLONG: item->resval.rlong = va_arg(args, int32_t); break;
        case RTREAL: item->resval.rreal = va_arg(args, double); break;
        default: break;
        }
        list.Add(item);
    }
    va_end(args);
    return list.Take();
}

// What may be called side by side is stated in adslib.h. It holds because these calls change
// nothing of a database (registry, records, tags and bytes, handle index, added handles), read no
// open-for-read count, and keep their own state safe: the free items are each thread's own, the
// table of group code kinds and the table of the classes' lists are built once under the
// language's guard, an entity's list is planned in each thread's own scratch (with its own memory
// of table records' names, checked against the record at every use), text is decoded with each
// thread's own converters and the code pages are found under a lock.
int acdbGetAdsName(ads_name name, AcDbObjectId id)
{
    name[0] = name[1] = 0;
    if (id.isNull() || id.record() >= id.impl()->records.size()) return RTERROR;
    NameOf(*id.impl(), id.record(), name);
    return RTNORM;
}

int acdbGetObjectId(AcDbObjectId& id, const ads_name name)
{
    id = AcDbObjectId::kNull;
    uint32_t record = 0;
    DatabaseImpl* db = Resolve(name, record);
    if (!db) return RTERROR;
    id = AcDbObjectId(db, record);
    return RTNORM;
}

resbuf* acdbEntGetX(const ads_name name, const resbuf* applications)
{
    uint32_t record = 0;
    DatabaseImpl* db = Resolve(name, record);
    if (!db) return nullptr;
    const arx::ObjectRecord& r = db->records[record];
    // The list is read from the object as it stands; one open for write may be half-changed.
    if (r.is(arx::kErased) || r.writer || r.object == kNone) return nullptr;

    const dxf::Drawing& d = db->drawing;
    auto tags = db->TagsOf(record);
    if (tags.empty()) return nullptr;
    ListBuilder list;
    resbuf* self = NewItem(-1);
    NameOf(*db, record, self->resval.rlname);
    list.Add(self);

    const int handleCode = IsDimensionStyle(d, tags.front()) ? 105 : 5;
    // The record's handle stands where the file has it, or right after the type: the file's, the
    // one given at load to an object without one, or the fresh one that replaced a repeated handle.
    auto addHandle = [&] { list.Add(HandleItem(handleCode, r.handle)); };

    if (r.is(arx::kIsEntity)) {
        ItemMaker items(*db, r, tags, list, handleCode);
        const arx::EntityListPlan& plan = arx::PlanEntityList(*db, record, tags, items);
        items.Flush();
        AddExtendedData(*db, tags, plan.extendedDataAt, plan.takenExtendedData, applications, list);
        return list.Take();
    }

    const size_t kNoHandle = static_cast<size_t>(-1);
    const size_t fileHandleAt = dxf::HandleTagAt(d, tags, false);
    bool inExtendedData = false;
    bool applicationWanted = false;
    for (size_t i = 0; i < tags.size(); ++i) {
        const dxf::Tag& tag = tags[i];
        if (i == fileHandleAt) {
            addHandle();
            continue;
        }
        if (i == 1 && fileHandleAt == kNoHandle) addHandle();
        if (tag.code == 1001) {
            if (!applications) break;
            if (!inExtendedData) {
                list.Add(NewItem(-3));
                inExtendedData = true;
            }
            applicationWanted = WantsApplication(applications, dxf::TextValue(d, tag));
        }
        if (inExtendedData && !applicationWanted) continue;

        const int kind = acdbGroupCodeValueType(tag.code);
        if (kind == RT3DPOINT) {
            resbuf* item = NewItem(tag.code);
            item->resval.rpoint[0] = dxf::RealValue(d, tag);
            if (i + 1 < tags.size() && tags[i + 1].code == tag.code + 10) {
                item->resval.rpoint[1] = dxf::RealValue(d, tags[++i]);
                if (i + 1 < tags.size() && tags[i + 1].code == tag.code + 20) {
                    item->resval.rpoint[2] = dxf::RealValue(d, tags[++i]);
                }
            }
            list.Add(item);
            continue;
        }
        list.Add(ItemOf(*db, tag, kind));
    }
    if (tags.size() == 1) addHandle();
    return list.Take();
}

resbuf* acdbEntGet(const ads_name name)
{
    return acdbEntGetX(name, nullptr);
}

int acdbEntNext(const ads_name name, ads_name next)
{
    next[0] = next[1] = 0;
    DatabaseImpl* db = nullptr;
    size_t position = 0;
    if (IsNil(name)) {
        // The first entity of the drawing's entity section.
        db = DatabaseImpl::Latest();
        if (!db) return RTERROR;
        while (position < db->entitySequence.size()) {
            const arx::ObjectRecord& r = db->records[db->entitySequence[position]];
            if (db->drawing.objects[r.object].section == dxf::SectionKind::Entities) break;
            ++position;
        }
    } else {
        uint32_t record = 0;
        db = Resolve(name, record);
        if (!db || db->records[record].sequence == kNone) return RTERROR;
        position = db->records[record].sequence + 1;
    }
    for (; position < db->entitySequence.size(); ++position) {
        uint32_t candidate = db->entitySequence[position];
        if (db->records[candidate].is(arx::kErased)) continue;
        NameOf(*db, candidate, next);
        return RTNORM;
    }
    return RTERROR;
}

int acdbHandEnt(const ACHAR* handle, ads_name name)
{
    name[0] = name[1] = 0;
    // The current document's drawing, as the host looks handles up there.
    AcDbDatabase* current = acdbCurDwg();
    DatabaseImpl* db = current ? current->impl() : DatabaseImpl::Latest();
    if (!db || !handle) return RTERROR;
    uint32_t record = db->FindHandle(AcDbHandle(handle).value());
    if (record == kNone || !db->records[record].is(arx::kIsEntity) || db->records[record].is(arx::kErased)) {
        return RTERROR;
    }
    NameOf(*db, record, name);
    return RTNORM;
}

int acdbNameClear(ads_name name)
{
    name[0] = name[1] = 0;
    return RTNORM;
}

bool acdbNameNil(const ads_name name)
{
    return IsNil(name);
}
