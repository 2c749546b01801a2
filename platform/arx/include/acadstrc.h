// Status codes of the drawing database. eOk is 0 and "no such handle" is 13, as callers test them.
#pragma once

namespace Acad {
enum ErrorStatus {
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eAmbiguousInput = 4,
    eNullObjectId = 5,
    eInvalidOpenState = 6,
    eKeyNotFound = 7,
    eNullObjectPointer = 8,
    eNotThatKindOfClass = 9,
    eBadDxfSequence = 10,
    eNullHandle = 11,
    eNotInDatabase = 12,
    eUnknownHandle = 13,
    eWasErased = 20,
    eWasOpenForWrite = 21,
    eWasOpenForRead = 22,
    eWasNotOpenForWrite = 23,
    eNotAnEntity = 24,
    eInvalidExtents = 25,
    eAlreadyInDb = 26,
    eDuplicateKey = 27,
    eInvalidIndex = 29,
    eCannotBeErasedByCaller = 28,
    eBadDwgHeader = 40,      // not a drawing this host reads
    eDwgNotSupported = 41,   // a DWG file: only DXF is read here
    eDwgNeedsRecovery = 42,  // damaged drawing file
    eFileAccessErr = 43,
    eFileTooLarge = 44,
    eFilerError = 45,
    eNoDatabase = 46,
};
}  // namespace Acad

// A short English name of a status, for messages.
const char* acadErrorStatusText(Acad::ErrorStatus status);
