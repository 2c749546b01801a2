// Objects as views over their records: open and close by the host's rules, and typed access to
// the groups of an object, whether it lies in a database or is new.
#include "DatabaseImpl.h"
#include "PendingObject.h"

#include <dbents.h>
#include <dbsymtb.h>

#include <charconv>
#include <cstdio>
#include <cstring>

// Gives out short-lived objects that hold a database pointer and a record number, and reads or
// changes the record's tags through them. DatabaseImpl::Open takes the record's read or write lock
// and binds a fresh object to it; the typed getters and setters then look up a tag by subclass
// part and group code; close gives the lock back and deletes the object. An object made new has no
// record: its groups wait as text in m_pending, and the accessors go there instead. The lock state
// lives in the record, so all objects open on one record share it.
const AcDbObjectId AcDbObjectId::kNull;
const AcGePoint3d AcGePoint3d::kOrigin;
const AcGeVector3d AcGeVector3d::kXAxis(1, 0, 0);
const AcGeVector3d AcGeVector3d::kYAxis(0, 1, 0);
const AcGeVector3d AcGeVector3d::kZAxis(0, 0, 1);

namespace {

// Whether a marker's text is `name`. Every typed read looks for its part's marker: plain printable
// ASCII reads as itself in every encoding, so only a marker with escapes or other bytes is decoded.
bool MarkerIs(const dxf::Drawing& drawing, const dxf::Tag& tag, std::string_view name)
{
    const std::string_view bytes = drawing.Bytes(tag);
    for (char c : bytes) {
        // The backslash and the caret can begin an escape, so they send the text to the decoder
        // too. A byte above 0x7F goes there whether char is signed (it is then below 0x20) or not.
        if (c < 0x20 || c > 0x7E || c == '\\' || c == '^') return dxf::TextValue(drawing, tag) == name;
    }
    return bytes == name;
}

// The range [begin, end) of an object's tags that holds the groups of one subclass: after its
// marker up to the next marker, or, with no marker name, the whole object up to extended data.
std::pair<size_t, size_t> PartRange(const dxf::Drawing& drawing, std::span<const dxf::Tag> tags, const char* after)
{
    // Extended data is cut off first, so neither the marker search nor a lookup by code can stray
    // into it. Both loops start at 1: the object's first tag is never part of a range. For the
    // codes 0, 5, 100 (A), 8, 100 (B), 10, 1001 the end is 6; part A is [3, 4), part B is [5, 6),
    // and no name gives [1, 6).
    size_t end = tags.size();
    for (size_t i = 1; i < tags.size(); ++i) {
        if (tags[i].code == 1001) {
            end = i;
            break;
        }
    }
    if (!after) return {1, end};
    for (size_t i = 1; i < end; ++i) {
        if (tags[i].code == 100 && MarkerIs(drawing, tags[i], after)) {
            size_t stop = i + 1;
            while (stop < end && tags[stop].code != 100) ++stop;
            // Only the first marker of that name counts. The range may be empty, when another
            // marker or the end follows at once; its end is still the right place to insert a tag.
            return {i + 1, stop};
        }
    }
    return {1, end};  // no such marker (R12 files have none): the whole object
}

// The index returned counts from the start of `tags`, not of the range, so it can be used on the
// whole list directly. The largest size_t means not found, and callers must test for it before
// indexing.
size_t FindInPart(std::span<const dxf::Tag> tags, std::pair<size_t, size_t> range, int code)
{
    for (size_t i = range.first; i < range.second; ++i) {
        if (tags[i].code == code) return i;
    }
    return static_cast<size_t>(-1);
}

std::string FormatReal(double value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

namespace arx {

// A record has either one writer or any number of readers. The checks run in order: range, erased,
// writer, then readers for a write request, so an erased record reports eWasErased even while it
// is locked. On failure `object` is null and the lock state is as it was.
Acad::ErrorStatus DatabaseImpl::Open(AcDbObject*& object, uint32_t index, AcDb::OpenMode mode, bool openErased)
{
    object = nullptr;
    if (index >= records.size()) return Acad::eInvalidInput;
    ObjectRecord& r = records[index];
    if (r.is(kErased) && !openErased) return Acad::eWasErased;
    if (r.writer) return Acad::eWasOpenForWrite;
    if (mode == AcDb::kForWrite && r.readers > 0) return Acad::eWasOpenForRead;
    // The object is made before the lock is taken, so a class that cannot give an AcDbObject
    // leaves nothing to undo but the instance itself.
    AcRxObject* made = CreateObjectOf(r.objectClass);
    AcDbObject* opened = AcDbObject::cast(made);
    if (!opened) {
        delete made;
        return Acad::eNotThatKindOfClass;
    }
    if (mode == AcDb::kForWrite) r.writer = true;
    else ++r.readers;
    // Any mode other than kForWrite counts as a reader above and is stored as kForRead, so that
    // the later Release undoes the same kind of lock.
    opened->attachToRecord(this, index, mode == AcDb::kForWrite ? AcDb::kForWrite : AcDb::kForRead, r.objectClass);
    object = opened;
    return Acad::eOk;
}

// Undoes one Open and must be given the mode the object holds at that time, which upgradeOpen and
// downgradeOpen may have changed. The end of a write raises changeCount whether or not a tag was
// changed.
void DatabaseImpl::Release(uint32_t index, AcDb::OpenMode mode)
{
    if (index >= records.size()) return;
    ObjectRecord& r = records[index];
    if (mode == AcDb::kForWrite) {
        r.writer = false;
        ++changeCount;
    } else if (r.readers > 0) {
        --r.readers;
    }
}

}  // namespace arx

using arx::DatabaseImpl;
using arx::kNone;

// ---- Handles and identifiers ---------------------------------------------------------------------

AcDbHandle::AcDbHandle(const ACHAR* hexText)
{
    std::string text = arx::FromAchar(hexText);
    uint64_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text must be hexadecimal digits that fit 64 bits, otherwise the handle is 0: "1F"
    // gives 31, while "1FG", "0x1F" and an empty text give 0.
    m_value = (result.ec == std::errc() && result.ptr == text.data() + text.size()) ? value : 0;
}

bool AcDbHandle::getIntoAsciiBuffer(ACHAR* buffer, size_t bufferLength) const
{
    if (!buffer || bufferLength == 0) return false;
    // A 64-bit value has at most 16 hexadecimal digits, and one more place is for the terminator.
    char digits[17];
    int length = std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(m_value));
    // A short buffer gets the leading digits and a terminator, and the result is false. For handle
    // 1F, a length of 3 takes "1F" and returns true; a length of 2 takes "1" and returns false.
    size_t count = static_cast<size_t>(length) < bufferLength ? static_cast<size_t>(length) : bufferLength - 1;
    for (size_t i = 0; i < count; ++i) buffer[i] = static_cast<ACHAR>(digits[i]);
    buffer[count] = 0;
    return count == static_cast<size_t>(length);
}

bool AcDbObjectId::isErased() const
{
    return m_database && m_record < m_database->records.size() && m_database->records[m_record].is(arx::kErased);
}

AcDbDatabase* AcDbObjectId::database() const
{
    return m_database ? m_database->owner : nullptr;
}

AcDbHandle AcDbObjectId::handle() const
{
    // An identifier with no database or a record number past the end gives the zero handle instead
    // of an error.
    if (!m_database || m_record >= m_database->records.size()) return AcDbHandle();
    return AcDbHandle(m_database->records[m_record].handle);
}

AcRxClass* AcDbObjectId::objectClass() const
{
    if (!m_database || m_record >= m_database->records.size()) return nullptr;
    return m_database->records[m_record].objectClass;
}

// ---- Objects ---------------------------------------------------------------------------------------

AcDbObject::AcDbObject() = default;

// A new object counts as open for write without any database, so the setters' write check passes
// and they fill m_pending. It holds no record lock, so the destructor has nothing to release.
AcDbObject::AcDbObject(AcRxClass* newObjectClass)
    : m_mode(AcDb::kForWrite), m_open(true), m_class(newObjectClass),
      m_pending(std::make_unique<arx::PendingObject>())
{
    if (newObjectClass) m_pending->typeName = newObjectClass->dxfName();
}

AcDbObject::~AcDbObject()
{
    // An object deleted while open (instead of closed) must not leave its record locked.
    if (m_database && m_open) m_database->Release(m_record, m_mode);
}

AcRxClass* AcDbObject::isA() const
{
    return m_class ? m_class : AcDbObject::desc();
}

// Only binds the object; the caller must have taken the record's lock in the same mode already,
// because the destructor and close will release it.
void AcDbObject::attachToRecord(arx::DatabaseImpl* database, uint32_t record, AcDb::OpenMode mode,
                                AcRxClass* objectClass)
{
    m_database = database;
    m_record = record;
    m_mode = mode;
    m_open = true;
    m_class = objectClass;
    // With m_pending gone, the typed accessors turn from the pending groups to the record's tags.
    // Groups still pending are dropped here, not carried over.
    m_pending.reset();
}

AcDbObjectId AcDbObject::objectId() const
{
    return m_database ? AcDbObjectId(m_database, m_record) : AcDbObjectId::kNull;
}

AcDbObjectId AcDbObject::ownerId() const
{
    if (!m_database) return AcDbObjectId::kNull;
    uint32_t owner = m_database->records[m_record].owner;
    return owner == kNone ? AcDbObjectId::kNull : AcDbObjectId(m_database, owner);
}

AcDbDatabase* AcDbObject::database() const
{
    return m_database ? m_database->owner : nullptr;
}

void AcDbObject::getAcDbHandle(AcDbHandle& handle) const
{
    handle = this->handle();
}

AcDbHandle AcDbObject::handle() const
{
    return m_database ? AcDbHandle(m_database->records[m_record].handle) : AcDbHandle();
}

bool AcDbObject::isErased() const
{
    return m_database && m_database->records[m_record].is(arx::kErased);
}

bool AcDbObject::isNewObject() const
{
    return m_pending != nullptr;
}

Acad::ErrorStatus AcDbObject::assertWriteEnabled() const
{
    if (!m_open) return Acad::eInvalidOpenState;
    return m_mode == AcDb::kForWrite ? Acad::eOk : Acad::eWasNotOpenForWrite;
}

Acad::ErrorStatus AcDbObject::assertReadEnabled() const
{
    return m_open ? Acad::eOk : Acad::eInvalidOpenState;
}

Acad::ErrorStatus AcDbObject::erase(bool erasing)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (!m_database) return Acad::eNotInDatabase;
    arx::ObjectRecord& r = m_database->records[m_record];
    // Erasing twice is an error, but restoring an object that is not erased succeeds and changes
    // nothing.
    if (erasing == r.is(arx::kErased)) return erasing ? Acad::eWasErased : Acad::eOk;
    // The object and what belongs to it (vertices, attributes, sequence end) go together.
    auto mark = [&](uint32_t index) {
        arx::ObjectRecord& rec = m_database->records[index];
        rec.flags = erasing ? (rec.flags | arx::kErased) : (rec.flags & ~arx::kErased);
        // The flag in the drawing must follow the record's flag. A record without a drawing object
        // has only its own flag to set.
        if (rec.object != kNone) m_database->drawing.objects[rec.object].omitted = erasing;
    };
    mark(m_record);
    // Sub-entities stand directly after their owner in entitySequence, so the walk ends at the
    // first entry that is not a sub-entity of this record. With the owner at 4, its vertices at 5
    // and 6 and another entity at 7, records 5 and 6 of the sequence are marked and 7 ends the
    // loop.
    if (r.sequence != kNone) {
        for (uint32_t s = r.sequence + 1; s < m_database->entitySequence.size(); ++s) {
            uint32_t sub = m_database->entitySequence[s];
            if (!m_database->records[sub].is(arx::kSubEntity) || m_database->records[sub].owner != m_record) break;
            mark(sub);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::upgradeOpen()
{
    if (!m_open || !m_database) return Acad::eInvalidOpenState;
    if (m_mode == AcDb::kForWrite) return Acad::eOk;
    arx::ObjectRecord& r = m_database->records[m_record];
    // One of the readers is this object itself, so only a count above 1 means that somebody else
    // is reading. On refusal the object stays open for read.
    if (r.readers > 1) return Acad::eWasOpenForRead;
    r.readers = 0;
    r.writer = true;
    m_mode = AcDb::kForWrite;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen()
{
    if (!m_open || !m_database) return Acad::eInvalidOpenState;
    if (m_mode != AcDb::kForWrite) return Acad::eOk;
    arx::ObjectRecord& r = m_database->records[m_record];
    r.writer = false;
    // The writer was alone on the record, so this object is now its one reader. The change count
    // rises here as it does in Release, since the later close will release only a read.
    r.readers = 1;
    ++m_database->changeCount;
    m_mode = AcDb::kForRead;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::close()
{
    if (m_pending) return Acad::eNotInDatabase;  // a new object is deleted, not closed
    if (!m_open) return Acad::eInvalidOpenState;
    if (m_database) m_database->Release(m_record, m_mode);
    // Must be cleared before the delete: the destructor releases the record of an object that is
    // still open, and the lock would be given back twice. After eOk the caller's pointer is dead;
    // after an error the object still exists.
    m_open = false;
    delete this;
    return Acad::eOk;
}

// ---- Typed group access ------------------------------------------------------------------------------

namespace {

// The pending object's value of the first group with the code, or null.
const std::string* PendingValue(const arx::PendingObject& pending, int code)
{
    for (const auto& group : pending.groups) {
        if (group.first == code) return &group.second;
    }
    return nullptr;
}

// Keeps at most one value per code and the order in which the codes were first set.
void SetPendingValue(arx::PendingObject& pending, int code, std::string value)
{
    for (auto& group : pending.groups) {
        if (group.first == code) {
            group.second = std::move(value);
            return;
        }
    }
    pending.groups.emplace_back(static_cast<int16_t>(code), std::move(value));
}

}  // namespace

// The pointer leads into the record's tag list, so it must not be kept across a setter or
// removeGroup, which may move or erase tags.
const dxf::Tag* AcDbObject::ownTag(int code, const char* after) const
{
    if (!m_database) return nullptr;
    auto tags = m_database->TagsOf(m_record);
    size_t at = FindInPart(tags, PartRange(m_database->drawing, tags, after), code);
    return at == static_cast<size_t>(-1) ? nullptr : &tags[at];
}

// When the group is absent, `value` is left as it was, so a caller can put its default there
// first. The result tells only that the group exists: pending text that is no number reads as 0
// and still returns true. getInt works the same way.
bool AcDbObject::getReal(int code, double& value, const char* after) const
{
    if (m_pending) {
        const std::string* text = PendingValue(*m_pending, code);
        if (text) value = std::strtod(text->c_str(), nullptr);
        return text != nullptr;
    }
    const dxf::Tag* tag = ownTag(code, after);
    if (tag) value = dxf::RealValue(m_database->drawing, *tag);
    return tag != nullptr;
}

bool AcDbObject::getInt(int code, int64_t& value, const char* after) const
{
    if (m_pending) {
        const std::string* text = PendingValue(*m_pending, code);
        if (text) value = std::strtoll(text->c_str(), nullptr, 10);
        return text != nullptr;
    }
    const dxf::Tag* tag = ownTag(code, after);
    if (tag) value = dxf::IntValue(m_database->drawing, *tag);
    return tag != nullptr;
}

// A new object always answers false here, whatever its pending groups hold.
bool AcDbObject::getHandle(int code, uint64_t& value, const char* after) const
{
    const dxf::Tag* tag = m_pending ? nullptr : ownTag(code, after);
    if (tag) value = dxf::HandleValue(m_database->drawing, *tag);
    return tag != nullptr;
}

bool AcDbObject::getPoint(int code, AcGePoint3d& value, const char* after) const
{
    if (m_pending) {
        double x = 0, y = 0, z = 0;
        // A pending point needs both x and y, and `value` is untouched without them; a missing z
        // is taken as 0.
        if (!getReal(code, x) || !getReal(code + 10, y)) return false;
        getReal(code + 20, z);
        value = AcGePoint3d(x, y, z);
        return true;
    }
    if (!m_database) return false;
    auto tags = m_database->TagsOf(m_record);
    auto range = PartRange(m_database->drawing, tags, after);
    size_t at = FindInPart(tags, range, code);
    if (at == static_cast<size_t>(-1)) return false;
    const dxf::Drawing& d = m_database->drawing;
    value = AcGePoint3d(dxf::RealValue(d, tags[at]), 0, 0);
    // The y and z count only when they directly follow x inside the same part, so a tag of the
    // same code elsewhere is not mistaken for them. For code 10 the codes must run 10, 20, 30;
    // with 10, 20, 40 the point gets z = 0.
    if (at + 1 < range.second && tags[at + 1].code == code + 10) value.y = dxf::RealValue(d, tags[at + 1]);
    if (at + 2 < range.second && tags[at + 2].code == code + 20) value.z = dxf::RealValue(d, tags[at + 2]);
    return true;
}

bool AcDbObject::getText(int code, std::string& utf8, const char* after) const
{
    if (m_pending) {
        const std::string* text = PendingValue(*m_pending, code);
        if (text) utf8 = *text;
        return text != nullptr;
    }
    const dxf::Tag* tag = ownTag(code, after);
    if (tag) utf8 = dxf::TextValue(m_database->drawing, *tag);
    return tag != nullptr;
}

namespace {

// Replaces the first group of the code in the part, or inserts the new tag at the part's end.
void PutTag(arx::DatabaseImpl& db, uint32_t record, const char* after, const dxf::Tag& tag)
{
    // The range is worked out on the very list that is about to change, so its indexes fit. A new
    // tag goes before the next marker or the extended data; if the object lacks the named marker,
    // it goes at the end of the whole object, still ahead of the extended data.
    auto& tags = db.EditTags(record);
    auto range = PartRange(db.drawing, tags, after);
    size_t at = FindInPart(tags, range, tag.code);
    if (at != static_cast<size_t>(-1)) tags[at] = tag;
    else tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(range.second), tag);
}

}  // namespace

// Once the write check has passed, a missing m_pending means that the object is bound to a record,
// so the database can be used without a further test. The other setters rely on the same order.
Acad::ErrorStatus AcDbObject::setReal(int code, double value, const char* after)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (m_pending) {
        SetPendingValue(*m_pending, code, FormatReal(value));
        return Acad::eOk;
    }
    PutTag(*m_database, m_record, after, dxf::MakeRealTag(m_database->drawing, code, value));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::setInt(int code, int64_t value, const char* after)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (m_pending) {
        SetPendingValue(*m_pending, code, std::to_string(value));
        return Acad::eOk;
    }
    PutTag(*m_database, m_record, after, dxf::MakeIntTag(m_database->drawing, code, value));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::setText(int code, const std::string& utf8, const char* after)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (m_pending) {
        SetPendingValue(*m_pending, code, utf8);
        return Acad::eOk;
    }
    PutTag(*m_database, m_record, after, dxf::MakeTextTag(m_database->drawing, code, utf8));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::setPoint(int code, const AcGePoint3d& value, const char* after)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (m_pending) {
        SetPendingValue(*m_pending, code, FormatReal(value.x));
        SetPendingValue(*m_pending, code + 10, FormatReal(value.y));
        SetPendingValue(*m_pending, code + 20, FormatReal(value.z));
        return Acad::eOk;
    }
    dxf::Drawing& d = m_database->drawing;
    auto& tags = m_database->EditTags(m_record);
    auto range = PartRange(d, tags, after);
    size_t at = FindInPart(tags, range, code);
    // A point that is not there yet is inserted as three neighbouring tags, z included even when
    // it is 0, because getPoint looks for y and z only right behind x.
    if (at == static_cast<size_t>(-1)) {
        auto where = tags.begin() + static_cast<std::ptrdiff_t>(range.second);
        tags.insert(where, {dxf::MakeRealTag(d, code, value.x), dxf::MakeRealTag(d, code + 10, value.y),
                            dxf::MakeRealTag(d, code + 20, value.z)});
        return Acad::eOk;
    }
    tags[at] = dxf::MakeRealTag(d, code, value.x);
    // The y must be in place before z is looked for at the second position. From 10, 30 the
    // insertion makes 10, 20, 30, and the old z is then found and replaced.
    if (at + 1 < tags.size() && tags[at + 1].code == code + 10) tags[at + 1] = dxf::MakeRealTag(d, code + 10, value.y);
    else tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at + 1), dxf::MakeRealTag(d, code + 10, value.y));
    if (at + 2 < tags.size() && tags[at + 2].code == code + 20) tags[at + 2] = dxf::MakeRealTag(d, code + 20, value.z);
    else if (value.z != 0) tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at + 2), dxf::MakeRealTag(d, code + 20, value.z));
    return Acad::eOk;
}

// A new object loses every group of the code, a record only the first one in the part. A point's y
// and z have codes of their own and need their own calls. Removing a group that is absent
// succeeds.
Acad::ErrorStatus AcDbObject::removeGroup(int code, const char* after)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (m_pending) {
        std::erase_if(m_pending->groups, [code](const auto& group) { return group.first == code; });
        return Acad::eOk;
    }
    auto& tags = m_database->EditTags(m_record);
    auto range = PartRange(m_database->drawing, tags, after);
    size_t at = FindInPart(tags, range, code);
    if (at != static_cast<size_t>(-1)) tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(at));
    return Acad::eOk;
}

// ---- Opening by identifier ---------------------------------------------------------------------------

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode, bool openErased)
{
    object = nullptr;
    // A null identifier must be turned away before its database pointer is used; Open itself
    // checks the record number.
    if (id.isNull()) return Acad::eNullObjectId;
    return id.impl()->Open(object, id.record(), mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode, bool openErased)
{
    entity = nullptr;
    if (id.isNull()) return Acad::eNullObjectId;
    DatabaseImpl* db = id.impl();
    if (id.record() >= db->records.size()) return Acad::eInvalidInput;
    // Tested before Open, so a record that is no entity is never locked, and it gives eNotAnEntity
    // even when it is erased or in use.
    if (!db->records[id.record()].is(arx::kIsEntity)) return Acad::eNotAnEntity;
    AcDbObject* object = nullptr;
    Acad::ErrorStatus es = db->Open(object, id.record(), mode, openErased);
    if (es != Acad::eOk) return es;
    entity = AcDbEntity::cast(object);
    if (!entity) {
        // The record is already locked at this point; close gives the lock back and deletes the
        // object, which the caller never sees.
        object->close();
        return Acad::eNotAnEntity;
    }
    return Acad::eOk;
}

// The texts are literals, so they stay valid and must not be freed. A status without a case here,
// such as eNotInDatabase or eInvalidOpenState, reads as "error".
const char* acadErrorStatusText(Acad::ErrorStatus status)
{
    switch (status) {
    case Acad::eOk: return "eOk";
    case Acad::eUnknownHandle: return "eUnknownHandle";
    case Acad::eWasErased: return "eWasErased";
    case Acad::eWasOpenForWrite: return "eWasOpenForWrite";
    case Acad::eWasOpenForRead: return "eWasOpenForRead";
    case Acad::eWasNotOpenForWrite: return "eWasNotOpenForWrite";
    case Acad::eNotAnEntity: return "eNotAnEntity";
    case Acad::eBadDwgHeader: return "eBadDwgHeader";
    case Acad::eDwgNotSupported: return "eDwgNotSupported";
    case Acad::eDwgNeedsRecovery: return "eDwgNeedsRecovery";
    case Acad::eFileAccessErr: return "eFileAccessErr";
    case Acad::eFileTooLarge: return "eFileTooLarge";
    case Acad::eKeyNotFound: return "eKeyNotFound";
    case Acad::eNullObjectId: return "eNullObjectId";
    case Acad::eInvalidInput: return "eInvalidInput";
    case Acad::eNotThatKindOfClass: return "eNotThatKindOfClass";
    default: return "error";
    }
}
