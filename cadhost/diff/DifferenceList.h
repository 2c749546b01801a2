// The differences of one comparison as the reports show them: the entries of the plug-in's result
// file in its order (DIFF, then DELETE, then ADD) and, for each modified entity, what changed,
// listed by the engine from the two drawings as they were compared.
#pragma once

#include "engine/EntityChanges.h"
#include "engine/EntityComparison.h"

#include <string>
#include <vector>

struct Difference {
    std::string handle;
    std::string type;
    std::string status;  // DIFF, DELETE or ADD
    // For DIFF: what changed; changesListed is false when the engine could not list them.
    std::vector<GroupChange> changes;
    bool changesListed = false;
    // For DIFF: how the counterpart was found, "handle" or "geometry", and its handle in the new
    // drawing (the same handle when paired by handle).
    std::string pairedBy;
    std::string newHandle;
};

// Entities of one type that the DWG converter read from a drawing but could not carry into it:
// they were not compared.
struct LossWarning {
    std::string drawing;  // "old" or "new"
    std::string path;
    std::string type;
    unsigned read = 0, carried = 0;
    std::string text;  // as the host said it
};

struct DifferenceList {
    std::string oldDrawing;    // the two inputs, as compared
    std::string newDrawing;
    std::string resultFolder;  // where the result folder is (kept or not), ending in "/"
    IgnoreOptions ignore;      // as the settings file holds them
    std::vector<std::string> types;  // the entity types that took part; empty: every type
    int modified = 0, deleted = 0, added = 0;  // the result file's counts
    std::vector<Difference> differences;
    std::vector<LossWarning> warnings;  // old drawing first, each type once
    bool any() const { return !differences.empty() || modified || deleted || added; }
};

// Reads the result file of the folder and the two drawings; false with the reason when it cannot.
// The settings store must point at the plug-in's settings file.
bool ListDifferences(const std::string& drawing1, const std::string& drawing2, const std::string& resultFolder,
                     DifferenceList& list, std::string& why);
