// The comparison pass over two large drawings that differ in 1% of their entities, as a ratio to
// loading both drawings: the pass should cost less than the loading.
//   build/bench/compare_pass_bench [ENTITIES]     (default 1,000,000; files go to $TMPDIR)
#include "LargeDrawing.h"
#include "ModelSpaceWalk.h"

#include "engine/DrawingComparison.h"
#include "settings/SettingsStore.h"

#include <standin_os.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::unique_ptr<AcDbDatabase> Load(const std::string& path)
{
    // The first argument keeps default contents out of the database, as readDwgFile requires, and
    // the second leaves it unattached to a document.
    auto db = std::make_unique<AcDbDatabase>(false, true);
    if (db->readDwgFile(cadtext::FromUtf8(path).c_str()) != Acad::eOk) return nullptr;
    return db;
}

// The revision: of every hundred entities one is changed: lines moved, others erased in turn,
// and as many new lines added as were erased.
bool MakeRevision(const std::string& from, const std::string& to)
{
    auto db = Load(from);
    if (!db) return false;
    // The ids are gathered before the first change, so the loop walks a fixed list and does not
    // visit the lines appended further down.
    std::vector<AcDbObjectId> ids = fixtures::BlockEntityIds(*db);
    size_t erased = 0;
    // The step of 100 picks indexes 0, 100, 200 and so on, so 1,000 ids give 10 candidates; one
    // that cannot be opened is passed over.
    for (size_t i = 0; i < ids.size(); i += 100) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, ids[i], AcDb::kForWrite) != Acad::eOk) continue;
        if (AcDbLine* line = AcDbLine::cast(entity)) {
            AcGePoint3d start = line->startPoint();
            // Only the start point shifts, by one unit in x; the end point stays, so the line
            // changes in length or direction as well as in place.
            start.x += 1;
            line->setStartPoint(start);
        } else if ((i / 100) % 2 == 0) {
            entity->erase();
            ++erased;
        } else {
            entity->setColorIndex(5);
        }
        entity->close();
    }
    AcDbBlockTable* table = nullptr;
    db->getSymbolTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* space = nullptr;
    // The record is opened for write because appending changes it. The table served only for the
    // lookup and can be closed while the record stays open.
    table->getAt(ACRX_T("*Model_Space"), space, AcDb::kForWrite);
    table->close();
    for (size_t i = 0; i < erased; ++i) {
        auto* line = new AcDbLine(AcGePoint3d(double(i), 0, 0), AcGePoint3d(double(i), 10, 0));
        // Once appended, the line belongs to the database and is only closed; if appending fails,
        // it still belongs to this function and must be deleted.
        if (space->appendAcDbEntity(line) == Acad::eOk) line->close();
        else delete line;
    }
    space->close();
    return db->saveAs(cadtext::FromUtf8(to).c_str()) == Acad::eOk;
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t entities = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const std::string folder = bench::BenchFolder();
    const std::string old = folder + "/pass-" + std::to_string(entities) + "-a.dxf";
    const std::string revised = folder + "/pass-" + std::to_string(entities) + "-b.dxf";
    if (!std::filesystem::exists(old) && !bench::WriteLargeDrawing(old, entities)) return 1;
    if (!std::filesystem::exists(revised) && !MakeRevision(old, revised)) return 1;
    SetSettingsFilePath(cadtext::FromUtf8(folder + "/settings.ini").c_str());
    const std::string resultFile = folder + "/cmp.txt";
    // The pass starts without the result of an earlier run; removing a file that does not exist is
    // no error here.
    std::filesystem::remove(resultFile);

    auto start = std::chrono::steady_clock::now();
    auto a = Load(old);
    auto b = Load(revised);
    const double loading = Seconds(start);
    if (!a || !b) return 1;

    start = std::chrono::steady_clock::now();
    // The type set and the converted path are built as arguments of this call, so their cost
    // counts towards the pass.
    CompareDrawings(a.get(), b.get(), BuildEnabledTypeSet(), cadtext::FromUtf8(resultFile).c_str());
    const double pass = Seconds(start);

    std::printf("entities per drawing: %zu (%.0f MB per file)\n", entities,
                std::filesystem::file_size(old) / 1048576.0);
    std::printf("loading both:   %.2f s\n", loading);
    std::printf("comparison:     %.2f s\n", pass);
    std::printf("pass / loading: %.2f\n", pass / loading);
    return 0;
}
