// Dimensions. Their colour overrides (dimension line, extension lines, text) are kept where the
// host keeps dimension-variable overrides: in the dimension's ACAD extended data.
#pragma once

#include "dbents.h"

class AcDbDimension : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbDimension)
    AcDbDimension() = default;
    Acad::ErrorStatus setDimclrd(const AcCmColor& color);  // DIMCLRD, variable 176
    Acad::ErrorStatus setDimclre(const AcCmColor& color);  // DIMCLRE, variable 177
    Acad::ErrorStatus setDimclrt(const AcCmColor& color);  // DIMCLRT, variable 178
    AcCmColor dimclrd() const;
    AcCmColor dimclre() const;
    AcCmColor dimclrt() const;
    AcDbObjectId dimBlockId() const;

protected:
    explicit AcDbDimension(AcRxClass* newObjectClass) : AcDbEntity(newObjectClass) {}

private:
    Acad::ErrorStatus setColorOverride(int variable, const AcCmColor& color);
    AcCmColor colorOverride(int variable) const;
};

ACDB_PLAIN_CLASS(AcDbAlignedDimension, AcDbDimension)
ACDB_PLAIN_CLASS(AcDbRotatedDimension, AcDbDimension)
ACDB_PLAIN_CLASS(AcDbRadialDimension, AcDbDimension)
ACDB_PLAIN_CLASS(AcDbDiametricDimension, AcDbDimension)
ACDB_PLAIN_CLASS(AcDb2LineAngularDimension, AcDbDimension)
ACDB_PLAIN_CLASS(AcDb3PointAngularDimension, AcDbDimension)
ACDB_PLAIN_CLASS(AcDbOrdinateDimension, AcDbDimension)
ACDB_PLAIN_CLASS(AcDbArcDimension, AcDbDimension)
ACDB_PLAIN_CLASS(AcDbRadialDimensionLarge, AcDbDimension)
