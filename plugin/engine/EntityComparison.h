// Whether an entity of the old drawing and its counterpart in the new one are equal: their data
// lists walked in step under the user's ignore options, with polyline vertices and block
// attributes walked after their owner.
#pragma once

#include <cstdint>

class AcDbEntity;

enum CompareStatus {
    kCompareEqual = 0,
    kCompareModified = 1,
    kCompareDeleted = 2,       // only the drawing pass gives this
    kCompareNotComparable = 3,
};

// Both entities come open for write. The call closes them, reads their data lists and opens them
// again for write into the same references; a reference that could not be reopened comes back
// null, and the caller must look at both. Returns equal, modified or not comparable.
int CompareEntities(AcDbEntity*& oldEntity, AcDbEntity*& newEntity, int32_t typeCode);

// Two reals (and coordinates) differ when they are further apart than this.
constexpr double kCompareTolerance = 1e-8;
