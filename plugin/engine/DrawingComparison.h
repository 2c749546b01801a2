// The comparison of two loaded drawings: every model-space entity of the old drawing against the
// entity of the same handle in the new one, then the new drawing's entities the old one lacks.
// Both drawings are recoloured by status and every difference goes to the result file.
#pragma once

#include "engine/CompareProgress.h"
#include "engine/EntityTypeCatalogue.h"

#include <dbmain.h>
#include <tchar.h>

class AcDbBlockTableRecord;

constexpr Adesk::UInt16 kUnchangedColour = 252;

// Compares the drawings, recolours both, and writes the DIFF, DELETE and ADD entries and the
// COUNT section into the result file. An empty type set puts no restriction on types. False when
// the result file did not take what was written to it.
bool CompareDrawings(AcDbDatabase* oldDatabase, AcDbDatabase* newDatabase, const EnabledTypeSet& enabledTypes,
                     const TCHAR* resultFilePath, CompareProgress* progress = nullptr);

// The status of an old entity (open for write) against the new drawing: 0 unchanged, 1 modified,
// 2 deleted, 3 not comparable. The counterpart is recoloured here; the reference comes back open
// for write, or null.
int CompareWithCounterpart(AcDbEntity*& entity, const AcDbHandle& handle, int32_t typeCode,
                           AcDbDatabase* newDatabase);

// Gives an entity its status colour: a block reference through its attributes and its block's
// entities, a dimension through its three colour overrides, anything else with its sub-entities.
void RecolourEntity(AcDbEntity* entity, Adesk::UInt16 colourIndex);

// Gives every entity of a block definition the colour, nested definitions included, and closes
// the record it is given.
void RecolourBlockDefinition(AcDbBlockTableRecord* blockDefinition, Adesk::UInt16 colourIndex);

void RecolourLayers(AcDbDatabase* database, const AcCmColor& colour);
