/*
 * Joins the plug-in's result file with the two drawings it compared. ListDifferences() first
 * copies the counts and rows of the file into the list, noting how each modified entity was
 * paired. Only when the file counts modified entities does it open both drawings, resolve each
 * pair of handles to object ids and let the engine list the changes. A missing result file or an
 * unreadable drawing ends the call with false and a reason.
 */
#include "DifferenceList.h"

#include "engine/EntityTypeCatalogue.h"
#include "engine/GeometricPairing.h"
#include "resultfile/ResultFile.h"

#include <dbmain.h>
#include <windows.h>

#include <memory>

namespace {

// The name of the result file in its folder, as the plug-in's string table has it.
constexpr char kResultFileName[] = "cmp.txt";

std::unique_ptr<AcDbDatabase> ReadDrawing(const std::string& path, std::string& why)
{
    auto database = std::make_unique<AcDbDatabase>(false, true);
    const int kShareDenyNone = 0x40;
    const Acad::ErrorStatus status = database->readDwgFile(cadtext::FromUtf8(path).c_str(), kShareDenyNone, false);
    if (status != Acad::eOk) {
        why = "cannot read drawing " + path + ": " + acadErrorStatusText(status);
        return nullptr;
    }
    return database;
}

// Passing false for the create flag keeps a handle the database does not know from being given a
// new id, so an absent entity comes back as false.
bool IdOf(AcDbDatabase& database, const std::string& handle, AcDbObjectId& id)
{
    const AcDbHandle value(cadtext::FromUtf8(handle).c_str());
    return !value.isNull() && database.getAcDbObjectId(id, false, value) == Acad::eOk;
}

}  // namespace

bool ListDifferences(const std::string& drawing1, const std::string& drawing2, const std::string& resultFolder,
                     DifferenceList& list, std::string& why)
{
    list = DifferenceList();
    list.oldDrawing = drawing1;
    list.newDrawing = drawing2;
    list.resultFolder = resultFolder;
    // Text height counts for texts only; reading the options for a text gives all five.
    list.ignore = ReadCompareRules(kTypeText).options;

    const TString resultFile = cadtext::FromUtf8(resultFolder + kResultFileName);
    if (!PathFileExists(resultFile.c_str())) {
        why = "the plug-in left no result file in " + resultFolder;
        return false;
    }
    list.modified = static_cast<int>(GetPrivateProfileInt(RESULT_SECTION_COUNT, RESULT_SECTION_DIFF, 0, resultFile.c_str()));
    list.deleted = static_cast<int>(GetPrivateProfileInt(RESULT_SECTION_COUNT, RESULT_SECTION_DELETE, 0, resultFile.c_str()));
    list.added = static_cast<int>(GetPrivateProfileInt(RESULT_SECTION_COUNT, RESULT_SECTION_ADD, 0, resultFile.c_str()));
    for (const TCHAR* section : {RESULT_SECTION_DIFF, RESULT_SECTION_DELETE, RESULT_SECTION_ADD}) {
        for (const ResultRow& row : ReadResultSection(section, resultFile.c_str())) {
            Difference difference;
            difference.handle = cadtext::ToUtf8(row.handle);
            difference.type = cadtext::ToUtf8(row.typeName);
            difference.status = cadtext::ToUtf8(row.status);
            // An empty counterpart means that the file holds no geometric pair for the handle, so
            // the entity is looked up under the same handle in both drawings; a counterpart 2F for
            // handle 1A gives pairedBy "geometry" and newHandle 2F.
            if (row.status == RESULT_SECTION_DIFF) {
                const TString counterpart = ReadResultPair(row.handle.c_str(), resultFile.c_str());
                difference.pairedBy = counterpart.empty() ? "handle" : "geometry";
                difference.newHandle = counterpart.empty() ? difference.handle : cadtext::ToUtf8(counterpart);
            }
            list.differences.push_back(std::move(difference));
        }
    }
    if (list.modified == 0) return true;

    // What changed comes from the drawings as they were compared, not from the recoloured copies.
    std::unique_ptr<AcDbDatabase> oldDrawing = ReadDrawing(drawing1, why);
    if (!oldDrawing) return false;
    std::unique_ptr<AcDbDatabase> newDrawing = ReadDrawing(drawing2, why);
    if (!newDrawing) return false;
    // Entities paired by geometry point at objects numbered apart: what changed is judged through
    // the same pairing the comparison made.
    std::unique_ptr<EntityPairing> pairing;
    bool anyByGeometry = false;
    for (const Difference& difference : list.differences) anyByGeometry = anyByGeometry || difference.pairedBy == "geometry";
    if (anyByGeometry) pairing = std::make_unique<EntityPairing>(oldDrawing.get(), newDrawing.get(), BuildEnabledTypeSet());
    // Declared after the pairing and the databases, so it is destroyed before them; it gets a null
    // pointer when every modified entity was paired by handle.
    ScopedPointerPairing pointers(pairing.get());
    for (Difference& difference : list.differences) {
        if (difference.status != "DIFF") continue;
        AcDbObjectId oldId, newId;
        // A pair with a handle that cannot be resolved is passed over with changesListed left
        // false; the call still succeeds and the other entries are listed.
        if (!IdOf(*oldDrawing, difference.handle, oldId) || !IdOf(*newDrawing, difference.newHandle, newId)) continue;
        difference.changesListed = ListEntityChanges(oldId, newId, difference.changes) == kCompareModified;
    }
    return true;
}
