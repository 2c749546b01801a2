// The drawing database: databases, objects and entities, opened and closed by identifier.
#pragma once

#include "AdAChar.h"
#include "acadstrc.h"
#include "dbid.h"
#include "gepnt3d.h"
#include "rxobject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Adesk {
typedef int16_t Int16;
typedef uint16_t UInt16;
typedef int32_t Int32;
typedef uint32_t UInt32;
typedef uint8_t UInt8;
typedef bool Boolean;
const bool kTrue = true;
const bool kFalse = false;
}  // namespace Adesk

namespace AcDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum { kColorByBlock = 0, kColorByLayer = 256 };
}  // namespace AcDb

class AcDbBlockTable;
class AcDbLayerTable;
class AcDbSymbolTable;
class AcDbEntity;

namespace arx {
class PendingObject;
}
namespace dxf {
struct Tag;
}

// An entity's or a layer's colour: by layer, by block, an index of the 255-colour palette, or a
// true colour.
class AcCmColor {
public:
    enum ColorMethod { kByLayer = 0xC0, kByBlock = 0xC1, kByColor = 0xC2, kByACI = 0xC3 };
    AcCmColor() = default;
    ColorMethod colorMethod() const { return m_method; }
    Adesk::UInt16 colorIndex() const;
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 index);
    Acad::ErrorStatus setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
    Acad::ErrorStatus setByLayer() { return setColorIndex(AcDb::kColorByLayer); }
    Acad::ErrorStatus setByBlock() { return setColorIndex(AcDb::kColorByBlock); }
    bool isByLayer() const { return m_method == kByLayer; }
    bool isByBlock() const { return m_method == kByBlock; }
    bool isByACI() const { return m_method == kByACI; }
    bool isByColor() const { return m_method == kByColor; }
    Adesk::UInt8 red() const { return static_cast<Adesk::UInt8>(m_rgb >> 16); }
    Adesk::UInt8 green() const { return static_cast<Adesk::UInt8>(m_rgb >> 8); }
    Adesk::UInt8 blue() const { return static_cast<Adesk::UInt8>(m_rgb); }
    uint32_t rgb() const { return m_rgb; }
    bool operator==(const AcCmColor& other) const
    {
        return m_method == other.m_method && m_index == other.m_index && m_rgb == other.m_rgb;
    }

private:
    ColorMethod m_method = kByLayer;
    Adesk::UInt16 m_index = AcDb::kColorByLayer;
    uint32_t m_rgb = 0;
};

class AcDbExtents {
public:
    AcDbExtents();
    AcDbExtents(const AcGePoint3d& minimum, const AcGePoint3d& maximum) : m_min(minimum), m_max(maximum) {}
    const AcGePoint3d& minPoint() const { return m_min; }
    const AcGePoint3d& maxPoint() const { return m_max; }
    void addPoint(const AcGePoint3d& point);
    void addExt(const AcDbExtents& other);
    bool isValid() const { return m_min.x <= m_max.x; }

private:
    AcGePoint3d m_min;
    AcGePoint3d m_max;
};

// An object of a database, opened through acdbOpenAcDbObject and released with close(). An open
// object is a view over the object's data in its database; close() ends the view (and deletes it).
class AcDbObject : public AcRxObject {
public:
    static AcRxClass* desc();
    static AcDbObject* cast(const AcRxObject* object)
    {
        return object && object->isKindOf(AcDbObject::desc()) ? static_cast<AcDbObject*>(const_cast<AcRxObject*>(object))
                                                             : nullptr;
    }
    AcRxClass* isA() const override;
    ~AcDbObject() override;
    AcRxClass* attachedClass() const { return m_class; }

    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const;
    AcDbDatabase* database() const;
    void getAcDbHandle(AcDbHandle& handle) const;
    AcDbHandle handle() const;

    bool isErased() const;
    bool isWriteEnabled() const { return m_mode == AcDb::kForWrite; }
    bool isReadEnabled() const { return m_open; }
    bool isNewObject() const;
    Acad::ErrorStatus erase(bool erasing = true);
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();
    Acad::ErrorStatus close();

    // The stand-in's own link to the object's data.
    void attachToRecord(arx::DatabaseImpl* database, uint32_t record, AcDb::OpenMode mode, AcRxClass* objectClass);
    arx::DatabaseImpl* impl() const { return m_database; }
    uint32_t record() const { return m_record; }

protected:
    AcDbObject();
    explicit AcDbObject(AcRxClass* newObjectClass);  // a new object, not yet in a database

    // Typed access to the object's own groups, the first occurrence after `after` (a subclass
    // marker name, or null for anywhere). A missing group answers false.
    bool getReal(int code, double& value, const char* after = nullptr) const;
    bool getInt(int code, int64_t& value, const char* after = nullptr) const;
    bool getPoint(int code, AcGePoint3d& value, const char* after = nullptr) const;
    bool getText(int code, std::string& utf8, const char* after = nullptr) const;
    bool getHandle(int code, uint64_t& value, const char* after = nullptr) const;
    // Writers replace the first occurrence, or add the group where the object's layout wants it.
    Acad::ErrorStatus setReal(int code, double value, const char* after = nullptr);
    Acad::ErrorStatus setInt(int code, int64_t value, const char* after = nullptr);
    Acad::ErrorStatus setPoint(int code, const AcGePoint3d& value, const char* after = nullptr);
    Acad::ErrorStatus setText(int code, const std::string& utf8, const char* after = nullptr);
    Acad::ErrorStatus removeGroup(int code, const char* after = nullptr);
    Acad::ErrorStatus assertWriteEnabled() const;
    // The object's first group of the code in the part (see getReal), or null.
    const dxf::Tag* ownTag(int code, const char* after) const;
    Acad::ErrorStatus assertReadEnabled() const;

    friend class arx::PendingObject;
    friend struct arx::DatabaseImpl;

private:
    arx::DatabaseImpl* m_database = nullptr;
    uint32_t m_record = 0;
    AcDb::OpenMode m_mode = AcDb::kForRead;
    bool m_open = false;
    AcRxClass* m_class = nullptr;
    std::unique_ptr<arx::PendingObject> m_pending;  // the data of a new object until it is appended
};

class AcDbEntity : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbEntity)

    AcDbObjectId blockId() const;
    Adesk::UInt16 colorIndex() const;
    AcCmColor color() const;
    // Writes the colour into the entity's own colour group and drops any true colour or colour-book
    // name, so the index is what shows; with doSubents, vertices, attributes and the sequence end
    // that belong to the entity change as well.
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 color, bool doSubents = true);
    Acad::ErrorStatus setColor(const AcCmColor& color, bool doSubents = true);
    std::basic_string<ACHAR> layer() const;
    Acad::ErrorStatus setLayer(const ACHAR* layerName, bool doSubents = true);
    std::basic_string<ACHAR> linetype() const;
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;

protected:
    AcDbEntity() = default;
    explicit AcDbEntity(AcRxClass* newObjectClass) : AcDbObject(newObjectClass) {}

private:
    bool HasMarkerForThis() const;
};

// An object is open for read any number of times or for write once, not both: an open for write
// of an object open for read fails with eWasOpenForRead, any open of one open for write with
// eWasOpenForWrite. upgradeOpen is refused while others hold it open for read (a count above
// one); downgradeOpen leaves its caller as the one reader. The opens for read are counted in 16
// bits: the 65,536th open for read of an object held at once is not refused but wraps its count
// to 0, and the object then counts as not open for read (an open for write or upgradeOpen is
// granted beside its readers, and a close for read that finds the count at 0 leaves it there).
//
// Threads: opening and closing, for read as well, are for one thread at a time. The count is a
// plain number in the object's record, neither atomic nor locked: two threads opening or closing
// the same object at once can lose a count, and threads opening different objects still meet on
// the tables they open to reach them. While one thread opens and closes objects for read, others
// may read data lists (adslib.h), which do not read the count. An open for write, a close of one
// so opened and every other change of a database are made while no other thread uses it.
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);

template <class T>
Acad::ErrorStatus acdbOpenObject(T*& object, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false)
{
    object = nullptr;
    AcDbObject* opened = nullptr;
    Acad::ErrorStatus status = acdbOpenAcDbObject(opened, id, mode, openErased);
    if (status != Acad::eOk) return status;
    object = T::cast(opened);
    if (!object) {
        opened->close();
        return Acad::eNotThatKindOfClass;
    }
    return Acad::eOk;
}

class AcDbDatabase {
public:
    // With buildDefaultDrawing, the database holds an empty drawing (layer "0", model and paper
    // space); without it, it is empty until readDwgFile.
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~AcDbDatabase();
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

#ifdef CAD_UNICODE
    Acad::ErrorStatus readDwgFile(const ACHAR* fileName, int shareMode = 0, bool allowCodePageConversion = false,
                                  const wchar_t* password = nullptr);
    Acad::ErrorStatus saveAs(const ACHAR* fileName, const void* securityParams = nullptr);
#else
    Acad::ErrorStatus readDwgFile(const ACHAR* fileName, int shareMode = 0, bool allowCodePageConversion = false);
    Acad::ErrorStatus saveAs(const ACHAR* fileName);
#endif

    Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode) { return getSymbolTable(table, mode); }
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode) { return getSymbolTable(table, mode); }
    // The identifier of the object with the handle; eUnknownHandle (13) when the drawing has none.
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                      uint32_t xRefId = 0);
    AcDbObjectId currentSpaceId() const;
    const ACHAR* originalFileName() const;
    // The drawing's release as its $ACADVER number (1009 for AC1009 ... 1032), 0 before a read.
    int dxfRelease() const;

    arx::DatabaseImpl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<arx::DatabaseImpl> m_impl;
};
