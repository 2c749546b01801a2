// Typed views of the entities the plug-in and its tests read and edit: colours, layers, points,
// texts, block references with their attributes and dimensions' colour overrides. Extents are
// computed in EntityExtents.cpp.
#include "DatabaseImpl.h"
#include "PendingObject.h"

#include <dbdim.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

using arx::DatabaseImpl;
using arx::kNone;

namespace {

// Reads and edits entities as lists of group-code tags held by the drawing's database. Simple
// properties go through the inherited get and set calls, which take a group code and often the
// name of a subclass part. Where order, repeats or extended data matter, the code walks the tags
// itself, and writes go through EditTags. Objects not yet in the database have no such tags to
// walk, so those methods branch on isNewObject first. Colour and layer changes can pass on to
// sub-entities, and blocks are found by the name in the tags.
const char kEntityPart[] = "AcDbEntity";

bool HasMarker(const dxf::Drawing& drawing, std::span<const dxf::Tag> tags, std::string_view marker)
{
    for (const dxf::Tag& tag : tags) {
        // Group 1001 begins the extended data, and a marker found after it would not be the
        // entity's own.
        if (tag.code == 1001) break;
        if (tag.code == 100 && drawing.Bytes(tag) == marker) return true;
    }
    return false;
}

// The range of the entity's common groups (layer, linetype, colour): the AcDbEntity part, or in
// R12 everything before the extended data.
std::pair<size_t, size_t> CommonPart(const dxf::Drawing& drawing, std::span<const dxf::Tag> tags)
{
    // The entity ends at its extended data, or at the last tag when it has none. Both loops start
    // at 1, which keeps the record's first tag out of the range.
    size_t end = tags.size();
    for (size_t i = 1; i < tags.size(); ++i) {
        if (tags[i].code == 1001) {
            end = i;
            break;
        }
    }
    for (size_t i = 1; i < end; ++i) {
        if (tags[i].code == 100 && drawing.Bytes(tags[i]) == kEntityPart) {
            size_t stop = i + 1;
            while (stop < end && tags[stop].code != 100) ++stop;
            // The range is half open and leaves the marker out: for codes 0, 5, 100, 8, 62, 100 it
            // is {3, 5}, which holds the 8 and the 62.
            return {i + 1, stop};
        }
    }
    return {1, end};
}

// Sets the colour group of one record's tags and drops true colour and colour-book name.
// An R2000 file keeps a true colour as extended data of application ACAD (RTTcAl, then its flags,
// its colour and its book name), which the host takes for the entity's colour on load: a new colour
// index replaces it as it replaces group 420.
void DropRoundTripTrueColour(const dxf::Drawing& drawing, std::vector<dxf::Tag>& tags)
{
    // Extended data ends an entity: one whose last group is its own has none (most have none).
    if (tags.empty() || tags.back().code < 1000) return;
    // A value of tags.size() means that the walk is not inside ACAD's data; every 1001 sets it
    // anew, so an RTTcAl of another application is passed over.
    size_t application = tags.size();
    for (size_t i = 1; i < tags.size(); ++i) {
        if (tags[i].code == 1001) {
            application = drawing.Bytes(tags[i]) == "ACAD" ? i : tags.size();
            continue;
        }
        if (application == tags.size() || tags[i].code != 1000 || drawing.Bytes(tags[i]) != "RTTcAl") continue;
        // Each follower is taken only if it stands next in this order, so a shorter set loses just
        // the groups it has.
        size_t end = i + 1;
        if (end < tags.size() && tags[end].code == 1070) ++end;
        if (end < tags.size() && tags[end].code == 1071) ++end;
        if (end < tags.size() && tags[end].code == 1000) ++end;
        // If the colour is all that ACAD keeps, its 1001 goes as well and no empty application
        // stays behind. With 1001 at 20 and the colour at 21 to 24, tags 20 to 24 are erased; if a
        // DSTYLE group follows, the 1001 stays.
        const bool alone = application + 1 == i && (end == tags.size() || tags[end].code == 1001);
        tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(alone ? application : i),
                   tags.begin() + static_cast<std::ptrdiff_t>(end));
        // The erase has moved the tags behind it, so the old positions no longer hold, and the
        // walk ends with the first colour found.
        return;
    }
}

// The colour group of an index. A recolour gives most entities of a drawing one of a few colours,
// and the drawing's written values are never changed in place, so each thread keeps the last tag it
// made of each colour and gives it again while the same drawing's pool still holds its bytes.
dxf::Tag ColourTag(DatabaseImpl& db, int colour)
{
    struct Made {
        int64_t serial = 0;
        // An unused slot can match no request, as the indices written here run from 0 to 256.
        int colour = -1;
        dxf::FileForm form = dxf::FileForm::Ascii;
        bool paddedInts = false;
        dxf::Tag tag;
        std::string bytes;  // the tag's, as made
    };
    // On the heap: the library's part of the static thread-local block stays small.
    static thread_local std::unique_ptr<std::array<Made, 16>> made;
    if (!made) made = std::make_unique<std::array<Made, 16>>();
    const dxf::Drawing& d = db.drawing;
    // The slot comes from colour and drawing together: serial 3 with colour 1 gives 16 % 16 = 0,
    // and with colour 7 it gives 6. Colours 1 and 17 of one drawing share a slot, and the later
    // one displaces the earlier.
    Made& entry = (*made)[static_cast<size_t>(colour + db.serial * 5) % made->size()];
    // The form and the padding are compared because they can change how the same number is
    // written. The pool's length is checked before its bytes are read, with the sum widened to 64
    // bits so that it cannot wrap.
    if (entry.serial == db.serial && entry.colour == colour && entry.form == d.form &&
        entry.paddedInts == d.paddedInts && entry.tag.inPool &&
        entry.tag.offset + static_cast<uint64_t>(entry.tag.length) <= d.pool.size() &&
        std::string_view(d.pool).substr(entry.tag.offset, entry.tag.length) == entry.bytes) {
        return entry.tag;
    }
    entry.serial = db.serial;
    entry.colour = colour;
    entry.form = d.form;
    entry.paddedInts = d.paddedInts;
    entry.tag = dxf::MakeIntTag(db.drawing, 62, colour);
    // The bytes are copied, not viewed, because the pool may move its storage as it grows.
    entry.bytes.assign(d.Bytes(entry.tag));
    return entry.tag;
}

void WriteColourIndex(DatabaseImpl& db, uint32_t record, int colour)
{
    auto& tags = db.EditTags(record);
    // This comes before the range is taken: it erases tags, and positions found earlier could be
    // wrong afterwards.
    DropRoundTripTrueColour(db.drawing, tags);
    auto range = CommonPart(db.drawing, tags);
    // Going backwards, an erase moves only tags already visited. The end of the range shrinks with
    // each one, so the loop below does not run into the next part.
    for (size_t i = range.second; i-- > range.first;) {
        if (tags[i].code == 420 || tags[i].code == 430) {
            tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(i));
            --range.second;
        }
    }
    dxf::Tag colourTag = ColourTag(db, colour);
    size_t insertAt = range.first;
    for (size_t i = range.first; i < range.second; ++i) {
        if (tags[i].code == 62) {
            // An existing colour is replaced where it stands, so the order of the groups does not
            // change.
            tags[i] = colourTag;
            return;
        }
        // The colour goes after the layer and linetype, where the host writes it.
        if (tags[i].code == 8 || tags[i].code == 6) insertAt = i + 1;
    }
    // With codes 8, 6 and 370 at positions 3, 4 and 5 the colour goes in at 5. Without a layer or
    // linetype it goes to the start of the range.
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(insertAt), colourTag);
}

// A sub-entity's layer, in its common part: replaced, or put right after its handle and owner.
void WriteLayerName(DatabaseImpl& db, uint32_t record, const std::string& name)
{
    auto& tags = db.EditTags(record);
    auto range = CommonPart(db.drawing, tags);
    dxf::Tag layerTag = dxf::MakeTextTag(db.drawing, 8, name);
    size_t insertAt = range.first;
    for (size_t i = range.first; i < range.second; ++i) {
        if (tags[i].code == 8) {
            tags[i] = layerTag;
            return;
        }
        // In a record without an AcDbEntity part the handle and owner lie inside the range, and
        // the layer goes after the last of them. With the part they stand before it, and the layer
        // comes first after the marker.
        if (tags[i].code == 5 || tags[i].code == 330 || tags[i].code == 100) insertAt = i + 1;
    }
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(insertAt), layerTag);
}

}  // namespace

// ---- Colours and extent boxes -----------------------------------------------------------------------

Adesk::UInt16 AcCmColor::colorIndex() const
{
    return m_index;
}

Acad::ErrorStatus AcCmColor::setColorIndex(Adesk::UInt16 index)
{
    // The range is 0 to 257 here, one more than an entity accepts in its own setColorIndex.
    if (index > 257) return Acad::eInvalidInput;
    m_index = index;
    // Cleared so that the red, green and blue of an earlier true colour do not outlive it.
    m_rgb = 0;
    m_method = index == AcDb::kColorByLayer ? kByLayer : index == AcDb::kColorByBlock ? kByBlock : kByACI;
    return Acad::eOk;
}

Acad::ErrorStatus AcCmColor::setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue)
{
    // The index is left as it was, so colorIndex() still answers for a true colour with the index
    // set before.
    m_method = kByColor;
    // Red takes the high byte, then green, then blue: 255, 128, 0 gives 0xFF8000.
    m_rgb = (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
    return Acad::eOk;
}

// An empty box is inside out, so the first point added becomes both of its corners.
AcDbExtents::AcDbExtents() : m_min(1e300, 1e300, 1e300), m_max(-1e300, -1e300, -1e300) {}

void AcDbExtents::addPoint(const AcGePoint3d& p)
{
    m_min = AcGePoint3d(std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z));
    m_max = AcGePoint3d(std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z));
}

void AcDbExtents::addExt(const AcDbExtents& other)
{
    // The corners of an empty box are 1e300 and -1e300; added as points they would stretch this
    // box over everything.
    if (!other.isValid()) return;
    addPoint(other.minPoint());
    addPoint(other.maxPoint());
}

// ---- Entities -------------------------------------------------------------------------------------------

AcDbObjectId AcDbEntity::blockId() const
{
    return ownerId();
}

Adesk::UInt16 AcDbEntity::colorIndex() const
{
    if (isNewObject()) {
        int64_t value = AcDb::kColorByLayer;
        // The result is not checked: if group 62 is missing, the value stays ByLayer.
        getInt(62, value);
        return static_cast<Adesk::UInt16>(value);
    }
    if (!impl()) return AcDb::kColorByLayer;
    auto tags = impl()->TagsOf(record());
    auto range = CommonPart(impl()->drawing, tags);
    for (size_t i = range.first; i < range.second; ++i) {
        // The sign is dropped, so a stored -3 reads as 3.
        if (tags[i].code == 62) return static_cast<Adesk::UInt16>(std::abs(dxf::IntValue(impl()->drawing, tags[i])));
    }
    return AcDb::kColorByLayer;
}

AcCmColor AcDbEntity::color() const
{
    AcCmColor colour;
    // The index is set before the true colour is looked for, since setColorIndex would wipe out
    // the RGB value.
    colour.setColorIndex(colorIndex());
    if (!impl() || isNewObject()) return colour;
    auto tags = impl()->TagsOf(record());
    auto range = CommonPart(impl()->drawing, tags);
    for (size_t i = range.first; i < range.second; ++i) {
        if (tags[i].code == 420) {
            int64_t rgb = dxf::IntValue(impl()->drawing, tags[i]);
            // Each cast keeps the low eight bits: 16744448, which is 0xFF8000, gives 255, 128 and
            // 0.
            colour.setRGB(static_cast<Adesk::UInt8>(rgb >> 16), static_cast<Adesk::UInt8>(rgb >> 8),
                          static_cast<Adesk::UInt8>(rgb));
        }
    }
    return colour;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 colour, bool doSubents)
{
    // Checked before the index, so an object not open for write reports that even when the colour
    // is out of range too.
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (colour > 256) return Acad::eInvalidInput;
    if (isNewObject()) return setInt(62, colour);
    DatabaseImpl& db = *impl();
    WriteColourIndex(db, record(), colour);
    if (doSubents) {
        // Sub-entities are edited by record number and are not opened, so the write check above
        // covers the main entity only.
        for (uint32_t sub : db.SubEntitiesOf(record())) WriteColourIndex(db, sub, colour);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& colour, bool doSubents)
{
    return setColorIndex(colour.colorIndex(), doSubents);
}

std::basic_string<ACHAR> AcDbEntity::layer() const
{
    std::string name;
    // The part's name is passed only if the record has that part; R12 records have no subclass
    // markers. An entity without group 8 is on layer "0".
    if (!getText(8, name, HasMarkerForThis() ? kEntityPart : nullptr)) name = "0";
    return arx::ToAchar(name);
}

bool AcDbEntity::HasMarkerForThis() const
{
    return impl() && !isNewObject() && HasMarker(impl()->drawing, impl()->TagsOf(record()), kEntityPart);
}

Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* layerName, bool doSubents)
{
    if (!layerName) return Acad::eInvalidInput;
    const std::string name = arx::FromAchar(layerName);
    Acad::ErrorStatus es = setText(8, name, HasMarkerForThis() ? kEntityPart : nullptr);
    // If the entity's own layer could not be set, its sub-entities keep theirs, so the two do not
    // drift apart.
    if (es != Acad::eOk || !doSubents || isNewObject()) return es;
    DatabaseImpl& db = *impl();
    for (uint32_t sub : db.SubEntitiesOf(record())) WriteLayerName(db, sub, name);
    return Acad::eOk;
}

std::basic_string<ACHAR> AcDbEntity::linetype() const
{
    std::string name;
    // A missing group 6 means that the linetype comes from the layer.
    if (!getText(6, name, HasMarkerForThis() ? kEntityPart : nullptr)) name = "BYLAYER";
    return arx::ToAchar(name);
}

// ---- Lines, circles, texts ----------------------------------------------------------------------------

AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : AcDbCurve(AcDbLine::desc())
{
    setStartPoint(start);
    setEndPoint(end);
}

AcGePoint3d AcDbLine::startPoint() const
{
    AcGePoint3d p;
    // The result is not looked at: without the group the point keeps the value it was constructed
    // with.
    getPoint(10, p, "AcDbLine");
    return p;
}

AcGePoint3d AcDbLine::endPoint() const
{
    AcGePoint3d p;
    getPoint(11, p, "AcDbLine");
    return p;
}

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& point) { return setPoint(10, point, "AcDbLine"); }
Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& point) { return setPoint(11, point, "AcDbLine"); }

AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : AcDbCurve(AcDbCircle::desc())
{
    setCenter(center);
    setRadius(radius);
    // The extrusion direction is written only when it is not the default +Z, as the host saves it.
    if (normal.x != 0 || normal.y != 0 || normal.z != 1) {
        setPoint(210, AcGePoint3d(normal.x, normal.y, normal.z), "AcDbCircle");
    }
}

AcGePoint3d AcDbCircle::center() const
{
    AcGePoint3d p;
    getPoint(10, p, "AcDbCircle");
    return p;
}

double AcDbCircle::radius() const
{
    // The zero is what a circle without group 40 gives.
    double r = 0;
    getReal(40, r, "AcDbCircle");
    return r;
}

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& point) { return setPoint(10, point, "AcDbCircle"); }
Acad::ErrorStatus AcDbCircle::setRadius(double radius) { return setReal(40, radius, "AcDbCircle"); }

AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style, double height, double rotation)
    : AcDbEntity(AcDbText::desc())
{
    setPosition(position);
    // Zero, a negative height or one that is not a number becomes 2.5.
    setHeight(height > 0 ? height : 2.5);
    setTextString(text ? text : ACRX_T(""));
    // The caller gives radians and the file holds degrees: half of pi becomes 90. A zero rotation
    // writes no group.
    if (rotation != 0) setReal(50, rotation * 180.0 / 3.14159265358979323846);
    // The style is kept by name (group 7), as the file holds it; no style means the drawing's default.
    AcDbSymbolTableRecord* styleRecord = nullptr;
    if (!style.isNull() && acdbOpenObject(styleRecord, style, AcDb::kForRead) == Acad::eOk) {
        std::basic_string<ACHAR> styleName;
        if (styleRecord->getName(styleName) == Acad::eOk) setText(7, arx::FromAchar(styleName.c_str()));
        // The record is closed whether or not its name could be read; left open, it would block
        // later opens for write.
        styleRecord->close();
    }
}

AcGePoint3d AcDbText::position() const
{
    AcGePoint3d p;
    getPoint(10, p, "AcDbText");
    return p;
}

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& point) { return setPoint(10, point, "AcDbText"); }

std::basic_string<ACHAR> AcDbText::textString() const
{
    std::string text;
    getText(1, text, "AcDbText");
    return arx::ToAchar(text);
}

Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text)
{
    // Null is refused here, which is why the constructor turns it into an empty string first.
    if (!text) return Acad::eInvalidInput;
    return setText(1, arx::FromAchar(text), "AcDbText");
}

double AcDbText::height() const
{
    double h = 0;
    getReal(40, h, "AcDbText");
    return h;
}

Acad::ErrorStatus AcDbText::setHeight(double h) { return setReal(40, h, "AcDbText"); }

std::basic_string<ACHAR> AcDbAttribute::tag() const
{
    std::string text;
    // An attribute is also a text, so its tag is looked for in its own part and not in AcDbText.
    getText(2, text, "AcDbAttribute");
    return arx::ToAchar(text);
}

std::basic_string<ACHAR> AcDbAttributeDefinition::tag() const
{
    std::string text;
    // Group 2 again, but a definition keeps it under a part of its own name.
    getText(2, text, "AcDbAttributeDefinition");
    return arx::ToAchar(text);
}

std::basic_string<ACHAR> AcDbMText::contents() const
{
    // Long contents are split over groups 3 (the first parts) and 1 (the last part).
    if (!impl() || isNewObject()) {
        std::string text;
        // A new object has its contents in a single group 1, as setContents writes them.
        getText(1, text);
        return arx::ToAchar(text);
    }
    std::string head, tail;
    auto tags = impl()->TagsOf(record());
    for (const dxf::Tag& tag : tags) {
        if (tag.code == 1001) break;
        // Pieces are joined in file order: groups 3 "abc" and "def" with group 1 "gh" give
        // "abcdefgh".
        if (tag.code == 3) head += dxf::TextValue(impl()->drawing, tag);
        if (tag.code == 1) tail = dxf::TextValue(impl()->drawing, tag);
    }
    return arx::ToAchar(head + tail);
}

Acad::ErrorStatus AcDbMText::setContents(const ACHAR* text)
{
    if (!text) return Acad::eInvalidInput;
    // Checked before anything is removed, so a refused call leaves the old contents whole.
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (!isNewObject()) {
        // The old pieces are removed until none is found; contents() would otherwise put them in
        // front of the new text.
        std::string part;
        while (getText(3, part, "AcDbMText")) removeGroup(3, "AcDbMText");
        // The measures of the old contents (read-only groups the host writes) no longer hold.
        removeGroup(42, "AcDbMText");
        removeGroup(43, "AcDbMText");
    }
    return setText(1, arx::FromAchar(text), "AcDbMText");
}

double AcDbMText::textHeight() const
{
    double h = 0;
    getReal(40, h, "AcDbMText");
    return h;
}

unsigned int AcDbPolyline::numVerts() const
{
    int64_t count = 0;
    getInt(90, count, "AcDbPolyline");
    // A negative count becomes 0 before the cast, which would turn -1 into a number above four
    // billion.
    return static_cast<unsigned int>(std::max<int64_t>(count, 0));
}

// Every vertex repeats groups 10 and 20, so the tags are walked and the tens counted instead of
// asking for one group by code. The stored count in group 90 is not consulted.
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& point) const
{
    if (!impl()) return Acad::eInvalidInput;
    auto tags = impl()->TagsOf(record());
    unsigned int seen = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 1001) break;
        if (tags[i].code != 10) continue;
        // The counter moves on at each group 10, whether taken or not: index 2 passes two of them
        // and stops at the third.
        if (seen++ != index) continue;
        point.x = dxf::RealValue(impl()->drawing, tags[i]);
        // The y value must be the very next tag; otherwise it is taken as 0 and not borrowed from
        // a later vertex.
        point.y = i + 1 < tags.size() && tags[i + 1].code == 20 ? dxf::RealValue(impl()->drawing, tags[i + 1]) : 0;
        return Acad::eOk;
    }
    return Acad::eInvalidIndex;
}

// ---- Block references ------------------------------------------------------------------------------------

void AcDbObjectIterator::step(bool backwards, bool skipErased)
{
    if (done()) return;
    if (backwards) {
        // The list's size is the end position in both directions. With three ids, a step back from
        // 0 goes to 3 and ends the walk, where a plain subtraction would wrap.
        m_position = m_position == 0 ? m_ids.size() : m_position - 1;
    } else {
        ++m_position;
    }
    while (skipErased && !done() && m_ids[m_position].isErased()) {
        // The same rule is applied again for each erased entry, so the walk stops on a living one
        // or at the end.
        m_position = backwards ? (m_position == 0 ? m_ids.size() : m_position - 1) : m_position + 1;
    }
}

AcDbEntity* AcDbObjectIterator::entity() const
{
    return nullptr;
}

AcDbObjectId AcDbBlockReference::blockTableRecord() const
{
    std::string name;
    // The reference holds its block's name, not an id, so the block is looked up afresh on each
    // call.
    if (!impl() || !getText(2, name, "AcDbBlockReference")) return AcDbObjectId::kNull;
    return impl()->BlockRecordNamed(name);
}

AcGePoint3d AcDbBlockReference::position() const
{
    AcGePoint3d p;
    getPoint(10, p, "AcDbBlockReference");
    return p;
}

AcDbObjectIterator* AcDbBlockReference::attributeIterator() const
{
    std::vector<AcDbObjectId> ids;
    if (impl() && !isNewObject()) {
        for (uint32_t sub : impl()->SubEntitiesOf(record())) {
            // Sub-entities can be of other classes, such as the one that closes the sequence; only
            // attributes and classes derived from them are listed.
            if (impl()->records[sub].objectClass->isDerivedFrom(AcDbAttribute::desc())) ids.emplace_back(impl(), sub);
        }
    }
    // The ids are collected now, so attributes added later do not appear. The caller owns the
    // iterator and must delete it.
    auto* iterator = new AcDbObjectIterator(std::move(ids));
    iterator->start();
    // An erased first attribute is stepped over before the iterator is handed out.
    if (!iterator->done() && iterator->objectId().isErased()) iterator->step();
    return iterator;
}

// ---- Dimensions -------------------------------------------------------------------------------------------

namespace {

size_t FindText(const dxf::Drawing& d, std::span<const dxf::Tag> tags, size_t from, size_t to, int code,
                std::string_view text)
{
    // The end is exclusive, and both code and text must match. A miss gives the largest size_t,
    // which callers must test before they use it as a position.
    for (size_t i = from; i < to; ++i) {
        if (tags[i].code == code && dxf::TextValue(d, tags[i]) == text) return i;
    }
    return static_cast<size_t>(-1);
}

}  // namespace

Acad::ErrorStatus AcDbDimension::setColorOverride(int variable, const AcCmColor& colour)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The override is written into the extended data of a database record, which a new object does
    // not have yet.
    if (isNewObject()) return Acad::eNotInDatabase;
    DatabaseImpl& db = *impl();
    dxf::Drawing& d = db.drawing;
    auto& tags = db.EditTags(record());
    const int value = colour.colorIndex();
    const size_t npos = static_cast<size_t>(-1);

    // The ACAD application's extended data runs from its 1001 to the next 1001 or the end.
    size_t appStart = FindText(d, tags, 1, tags.size(), 1001, "ACAD");
    if (appStart == npos) {
        tags.push_back(dxf::MakeTextTag(d, 1001, "ACAD"));
        // The new 1001 is the last tag, so the application's range below is empty and the DSTYLE
        // group is put right behind it.
        appStart = tags.size() - 1;
    }
    size_t appEnd = appStart + 1;
    while (appEnd < tags.size() && tags[appEnd].code != 1001) ++appEnd;

    // The search stays within ACAD's range, so the same word in another application's data is not
    // touched.
    size_t style = FindText(d, tags, appStart + 1, appEnd, 1000, "DSTYLE");
    if (style == npos || style + 1 >= appEnd || tags[style + 1].code != 1002) {
        // A DSTYLE without its opening brace counts as none. For variable 176 and colour 1 the new
        // group reads DSTYLE, {, 176, 1, }.
        std::vector<dxf::Tag> group = {dxf::MakeTextTag(d, 1000, "DSTYLE"), dxf::MakeTextTag(d, 1002, "{"),
                                       dxf::MakeIntTag(d, 1070, variable), dxf::MakeIntTag(d, 1070, value),
                                       dxf::MakeTextTag(d, 1002, "}")};
        // Inserted at the end of ACAD's range, ahead of the next application's 1001, so the group
        // still belongs to ACAD.
        tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(appEnd), group.begin(), group.end());
        return Acad::eOk;
    }
    // Pairs of (1070 variable, value) up to the closing brace.
    size_t i = style + 2;
    while (i + 1 < appEnd && !(tags[i].code == 1002)) {
        if (tags[i].code == 1070 && dxf::IntValue(d, tags[i]) == variable) {
            // Only the value is exchanged, so a variable already in the list does not get a second
            // pair.
            tags[i + 1] = dxf::MakeIntTag(d, 1070, value);
            return Acad::eOk;
        }
        // Steps of two stay on the variables. In the list 177, 176, 176, 3 a search for 176 passes
        // the first 176, which is a colour, and changes the 3.
        i += 2;
    }
    if (i >= appEnd) i = appEnd;  // no closing brace: add the pair at the end of the group
    // With a closing brace, i stands on it, and the pair goes in just before it as the last of the
    // list.
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(i),
                {dxf::MakeIntTag(d, 1070, variable), dxf::MakeIntTag(d, 1070, value)});
    return Acad::eOk;
}

AcCmColor AcDbDimension::colorOverride(int variable) const
{
    AcCmColor colour;
    colour.setColorIndex(AcDb::kColorByBlock);  // the dimension style's default
    // From here on, each way out without a matching pair gives ByBlock, so a caller cannot tell a
    // missing override from one set to ByBlock.
    if (!impl() || isNewObject()) return colour;
    const dxf::Drawing& d = impl()->drawing;
    auto tags = impl()->TagsOf(record());
    const size_t npos = static_cast<size_t>(-1);
    const size_t appStart = FindText(d, tags, 1, tags.size(), 1001, "ACAD");
    if (appStart == npos) return colour;
    size_t appEnd = appStart + 1;
    while (appEnd < tags.size() && tags[appEnd].code != 1001) ++appEnd;
    const size_t style = FindText(d, tags, appStart + 1, appEnd, 1000, "DSTYLE");
    // The same test as in setColorOverride, so that reader and writer agree on what counts as an
    // override list.
    if (style == npos || style + 1 >= appEnd || tags[style + 1].code != 1002) return colour;
    // Pairs of (1070 variable, value), as they are written: a value is never taken for a variable.
    for (size_t i = style + 2; i + 1 < appEnd && tags[i].code != 1002; i += 2) {
        if (tags[i].code == 1070 && dxf::IntValue(d, tags[i]) == variable) {
            // The loop's condition makes sure that the tag after the variable is still inside
            // ACAD's range.
            colour.setColorIndex(static_cast<Adesk::UInt16>(dxf::IntValue(d, tags[i + 1])));
            return colour;
        }
    }
    return colour;
}

// Each setter shares its variable number with the getter of the same name below; if the two
// differed, a colour just set would read back as ByBlock.
Acad::ErrorStatus AcDbDimension::setDimclrd(const AcCmColor& colour) { return setColorOverride(176, colour); }
Acad::ErrorStatus AcDbDimension::setDimclre(const AcCmColor& colour) { return setColorOverride(177, colour); }
Acad::ErrorStatus AcDbDimension::setDimclrt(const AcCmColor& colour) { return setColorOverride(178, colour); }
AcCmColor AcDbDimension::dimclrd() const { return colorOverride(176); }
AcCmColor AcDbDimension::dimclre() const { return colorOverride(177); }
AcCmColor AcDbDimension::dimclrt() const { return colorOverride(178); }

AcDbObjectId AcDbDimension::dimBlockId() const
{
    std::string name;
    // A dimension without group 2 names no block and gives the null id.
    if (!impl() || !getText(2, name, "AcDbDimension")) return AcDbObjectId::kNull;
    return impl()->BlockRecordNamed(name);
}
