// The comparison of two loaded drawings: every model-space entity of the old drawing against the
// entity of the same handle in the new one, then the new drawing's entities the old one lacks.
// Both drawings are recoloured by status and every difference goes to the result file.
#pragma once

#include "engine/CompareProgress.h"
#include "engine/EntityTypeCatalogue.h"

#include <dbmain.h>
#include <tchar.h>

#include <set>

class AcDbBlockTableRecord;

constexpr Adesk::UInt16 kUnchangedColour = 252;

// Block definitions, by identifier: those a pass has shown by block already, so that each is walked
// once however many references name it.
using BlockDefinitionSet = std::set<AcDbObjectId>;

// Compares the drawings, recolours both, and writes the DIFF, DELETE and ADD entries and the
// COUNT section into the result file. An empty type set puts no restriction on types. False when
// the result file did not take what was written to it.
bool CompareDrawings(AcDbDatabase* oldDatabase, AcDbDatabase* newDatabase, const EnabledTypeSet& enabledTypes,
                     const TCHAR* resultFilePath, CompareProgress* progress = nullptr);

// The status of an old entity (open for write) against the new drawing: 0 unchanged, 1 modified,
// 2 deleted, 3 not comparable. The counterpart is recoloured here (grey unless modified); the
// reference comes back open for write, or null.
int CompareWithCounterpart(AcDbEntity*& entity, const AcDbHandle& handle, int32_t typeCode,
                           AcDbDatabase* newDatabase, BlockDefinitionSet* shownByBlock = nullptr);

// Gives an entity its status colour: a block reference itself and its attributes, its block's
// entities (nested references and their blocks included) by block; a dimension through its three
// colour overrides; anything else with its sub-entities. Definitions in `shownByBlock` are not
// walked again, and those walked now join it.
void RecolourEntity(AcDbEntity* entity, Adesk::UInt16 colourIndex, BlockDefinitionSet* shownByBlock = nullptr);

// Gives every entity of a block definition the colour (a dimension its overrides too), nested
// definitions included, and closes the record it is given. With `walked`, definitions in it are
// passed over and those walked now join it.
void RecolourBlockDefinition(AcDbBlockTableRecord* blockDefinition, Adesk::UInt16 colourIndex,
                             BlockDefinitionSet* walked = nullptr);

void RecolourLayers(AcDbDatabase* database, const AcCmColor& colour);
