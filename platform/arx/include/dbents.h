// The entity classes of the host's class tree. Most are plain members of the tree (what their
// run-time class says is all the comparison needs); the ones the plug-in and its tests edit carry
// typed accessors over the entity's groups.
#pragma once

#include "dbmain.h"

#include <vector>

// A class of the tree with nothing of its own beyond its place.
#define ACDB_PLAIN_CLASS(CLASS_NAME, BASE_NAME)          \
    class CLASS_NAME : public BASE_NAME {                \
    public:                                              \
        ACRX_DECLARE_MEMBERS(CLASS_NAME)                 \
        CLASS_NAME() = default;                          \
                                                         \
    protected:                                           \
        explicit CLASS_NAME(AcRxClass* newObjectClass)   \
            : BASE_NAME(newObjectClass) {}               \
    };

// Gives each kind of entity its place under AcDbEntity, so that T::cast and acdbOpenObject can
// sort opened objects by class. A macro class adds only its run-time class and constructors; the
// hand-written ones add getters that return values directly and setters that answer an
// ErrorStatus. The macro passes an AcRxClass to its base, so a base must be declared earlier and
// must offer the protected constructor that takes one. An object built with new belongs to no
// block until AcDbBlockTableRecord::appendAcDbEntity takes it.
ACDB_PLAIN_CLASS(AcDbCurve, AcDbEntity)

class AcDbLine : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbLine)
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end);
    AcGePoint3d startPoint() const;
    AcGePoint3d endPoint() const;
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& point);
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& point);
};

class AcDbCircle : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbCircle)
    AcDbCircle() = default;
    // The normal can be given only here: this class has no getter or setter for it, unlike the
    // centre and the radius.
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    AcGePoint3d center() const;
    double radius() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& point);
    Acad::ErrorStatus setRadius(double radius);
};

ACDB_PLAIN_CLASS(AcDbArc, AcDbCurve)
ACDB_PLAIN_CLASS(AcDbEllipse, AcDbCurve)
ACDB_PLAIN_CLASS(AcDbSpline, AcDbCurve)
ACDB_PLAIN_CLASS(AcDbRay, AcDbCurve)
ACDB_PLAIN_CLASS(AcDbXline, AcDbCurve)
ACDB_PLAIN_CLASS(AcDbLeader, AcDbCurve)

class AcDbPolyline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbPolyline)
    AcDbPolyline() = default;
    unsigned int numVerts() const;
    // The vertex comes back as x and y only, through the reference; check the status before using
    // the point.
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& point) const;
};

ACDB_PLAIN_CLASS(AcDb2dPolyline, AcDbCurve)
ACDB_PLAIN_CLASS(AcDb3dPolyline, AcDbCurve)

class AcDbText : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbText)
    AcDbText() = default;
    // Without a style the identifier is kNull, which names no object (isNull() answers true).
    AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId::kNull,
             double height = 0, double rotation = 0);
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& point);
    // The string is returned by value, so it stays usable after close() has ended the view of the
    // entity.
    std::basic_string<ACHAR> textString() const;
    Acad::ErrorStatus setTextString(const ACHAR* text);
    double height() const;
    Acad::ErrorStatus setHeight(double height);

protected:
    explicit AcDbText(AcRxClass* newObjectClass) : AcDbEntity(newObjectClass) {}
};

// Position, text and height come from AcDbText; the tag is a separate value, and this class can
// read it but not set it.
class AcDbAttribute : public AcDbText {
public:
    ACRX_DECLARE_MEMBERS(AcDbAttribute)
    AcDbAttribute() = default;
    std::basic_string<ACHAR> tag() const;
};

// A sibling of AcDbAttribute, not its base: a pointer to one does not convert to the other, though
// both convert to AcDbText.
class AcDbAttributeDefinition : public AcDbText {
public:
    ACRX_DECLARE_MEMBERS(AcDbAttributeDefinition)
    AcDbAttributeDefinition() = default;
    std::basic_string<ACHAR> tag() const;
};

// Iterates the objects that belong to another (a block reference's attributes).
class AcDbObjectIterator {
public:
    // Takes over a finished list of identifiers. No object is open while it is held, so the caller
    // opens each one by its identifier and closes it again.
    explicit AcDbObjectIterator(std::vector<AcDbObjectId> ids) : m_ids(std::move(ids)) {}
    // With three identifiers, start(true) goes to position 2 and start() to 0. The empty list is
    // tested first because size() - 1 would wrap round in the unsigned type; it gets position 0,
    // where done() is already true.
    void start(bool atEnd = false) { m_position = atEnd && !m_ids.empty() ? m_ids.size() - 1 : 0; }
    // Covers an empty list as well as a walk past the end. The position is unsigned and cannot go
    // below zero, so a backwards walk also ends only at a value of size() or more.
    bool done() const { return m_position >= m_ids.size(); }
    void step(bool backwards = false, bool skipErased = true);
    // Past the end this answers kNull instead of reading outside the list.
    AcDbObjectId objectId() const { return done() ? AcDbObjectId::kNull : m_ids[m_position]; }
    AcDbEntity* entity() const;  // not supported by the stand-in: open by objectId() instead

private:
    std::vector<AcDbObjectId> m_ids;
    size_t m_position = 0;
};

// Shows a block at a position: what is drawn belongs to the block's record, which
// blockTableRecord() names, while the attributes belong to the reference itself.
class AcDbBlockReference : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockReference)
    AcDbBlockReference() = default;
    AcDbObjectId blockTableRecord() const;
    AcGePoint3d position() const;
    // The reference's attributes, in order; the caller deletes the iterator.
    AcDbObjectIterator* attributeIterator() const;
    // Virtual in AcDbEntity, so a caller holding only an AcDbEntity pointer still gets this
    // version, and the two classes derived below inherit it.
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

protected:
    // Needed by AcDbMInsertBlock and AcDbTable, whose macro-made constructors pass their own class
    // up through it.
    explicit AcDbBlockReference(AcRxClass* newObjectClass) : AcDbEntity(newObjectClass) {}
};

// Being derived from AcDbBlockReference, this class and AcDbTable are also handled by code written
// for block references; test for them first where they need other treatment.
ACDB_PLAIN_CLASS(AcDbMInsertBlock, AcDbBlockReference)
ACDB_PLAIN_CLASS(AcDbTable, AcDbBlockReference)

class AcDbMText : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbMText)
    AcDbMText() = default;
    // AcDbMText does not derive from AcDbText, so code that handles all text needs a branch for
    // each, with contents() here in place of textString().
    std::basic_string<ACHAR> contents() const;
    Acad::ErrorStatus setContents(const ACHAR* text);
    double textHeight() const;
};

// The order from here on matters where classes build on each other: AcDbWipeout needs
// AcDbRasterImage, which needs AcDbImage, and the vertex and frame classes likewise follow their
// bases.
ACDB_PLAIN_CLASS(AcDbFace, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbFcf, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbPoint, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbShape, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbSolid, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbTrace, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbSequenceEnd, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbHatch, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbMline, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbProxyEntity, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbViewport, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbPolyFaceMesh, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbPolygonMesh, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbRegion, AcDbEntity)
ACDB_PLAIN_CLASS(AcDb3dSolid, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbBody, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbMLeader, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbBlockBegin, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbBlockEnd, AcDbEntity)

ACDB_PLAIN_CLASS(AcDbVertex, AcDbEntity)
ACDB_PLAIN_CLASS(AcDb2dVertex, AcDbVertex)
ACDB_PLAIN_CLASS(AcDb3dPolylineVertex, AcDbVertex)
ACDB_PLAIN_CLASS(AcDbPolygonMeshVertex, AcDbVertex)
ACDB_PLAIN_CLASS(AcDbPolyFaceMeshVertex, AcDbVertex)
ACDB_PLAIN_CLASS(AcDbFaceRecord, AcDbVertex)

ACDB_PLAIN_CLASS(AcDbImage, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbRasterImage, AcDbImage)
ACDB_PLAIN_CLASS(AcDbWipeout, AcDbRasterImage)

ACDB_PLAIN_CLASS(AcDbFrame, AcDbEntity)
ACDB_PLAIN_CLASS(AcDbOleFrame, AcDbFrame)
ACDB_PLAIN_CLASS(AcDbOle2Frame, AcDbOleFrame)
