// The comparison pass when every entity's handle was renumbered and MATCH=1 pairs them by
// geometry, as a ratio to the same pair compared by handle: the 1%-changed revision renumbered
// against its handle-kept twin, and the drawing renumbered against itself as a copy. Goal: 2.
//   build/bench/pairing_bench [ENTITIES]     (default 1,000,000; files go to $TMPDIR)
#include "LargeDrawing.h"

#include "engine/DrawingComparison.h"
#include "engine/GeometricPairing.h"
#include "settings/SettingsStore.h"

#include <standin_os.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using bench::DrawingKind;

// Returns null when the drawing cannot be read, which Compare tests before it starts the clock.
// The database is made without the default drawing contents, as one that is to be filled by
// reading a file must be.
std::unique_ptr<AcDbDatabase> Load(const std::string& path)
{
    auto db = std::make_unique<AcDbDatabase>(false, true);
    if (db->readDwgFile(cadtext::FromUtf8(path).c_str()) != Acad::eOk) return nullptr;
    return db;
}

// The value -1 stands for "no result". The seconds keep it when a drawing did not load, and a
// count also gets it when its key is absent from the result file.
struct Pass {
    double seconds = -1;
    int diff = -1, deleted = -1, added = -1;
};

// One comparison pass, the loading not counted, with MATCH as given.
Pass Compare(const std::string& folder, const std::string& oldPath, const std::string& newPath, int match)
{
    // The way of pairing is not an argument of CompareDrawings but a setting, so it has to be
    // stored before the call.
    WriteSettingInt(SETTING_MATCH, match);
    const std::string resultFile = folder + "/cmp.txt";
    // All passes write the same cmp.txt. Without the removal, counts left by the pass before could
    // be read as those of this one.
    std::filesystem::remove(resultFile);
    auto a = Load(oldPath);
    auto b = Load(newPath);
    Pass pass;
    if (!a || !b) return pass;
    const TString result = cadtext::FromUtf8(resultFile);
    // Started after both loads and the path conversion, and stopped before the counts are read
    // back, so the figure covers CompareDrawings alone.
    const auto start = std::chrono::steady_clock::now();
    CompareDrawings(a.get(), b.get(), BuildEnabledTypeSet(), result.c_str());
    pass.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pass.diff = static_cast<int>(GetPrivateProfileInt(_T("COUNT"), _T("DIFF"), -1, result.c_str()));
    pass.deleted = static_cast<int>(GetPrivateProfileInt(_T("COUNT"), _T("DELETE"), -1, result.c_str()));
    pass.added = static_cast<int>(GetPrivateProfileInt(_T("COUNT"), _T("ADD"), -1, result.c_str()));
    return pass;
}

void Print(const char* what, const Pass& pass)
{
    std::printf("  %-44s %6.2f s  %d modified, %d deleted, %d added\n", what, pass.seconds, pass.diff, pass.deleted,
                pass.added);
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t entities = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const std::string folder = bench::BenchFolder();
    const std::string n = std::to_string(entities);
    const std::string original = folder + "/pairing-" + n + "-original.dxf";
    const std::string revision = folder + "/pairing-" + n + "-revision.dxf";
    const std::string renumberedRevision = folder + "/pairing-" + n + "-renumbered-revision.dxf";
    const std::string renumbered = folder + "/pairing-" + n + "-renumbered.dxf";
    // The entity count is part of each name, so sizes do not mix, and a file that exists is used
    // again as it is. After a change to the generator the old files must be deleted by hand. The
    // first pair is spelled out because the element type of the list is deduced from it.
    for (const auto& [path, kind] : {std::pair{original, DrawingKind::kOriginal}, {revision, DrawingKind::kRevision},
                                     {renumberedRevision, DrawingKind::kRenumberedRevision},
                                     {renumbered, DrawingKind::kUnrelated}}) {
        if (!std::filesystem::exists(path) && !bench::WriteLargeDrawing(path, entities, kind)) return 1;
    }
    // Has to come before the first Compare, which stores its MATCH value through the settings.
    SetSettingsFilePath(cadtext::FromUtf8(folder + "/settings.ini").c_str());

    std::printf("entities per drawing: %zu\n", entities);
    const Pass revisionByHandle = Compare(folder, original, revision, kPairByHandle);
    Print("revision, by handle", revisionByHandle);
    const Pass revisionByGeometry = Compare(folder, original, renumberedRevision, kPairByGeometry);
    Print("renumbered revision, by geometry", revisionByGeometry);
    // The same path is loaded twice into two databases, so the handles agree on both sides; this
    // is the base time for the renumbered copy.
    const Pass copyByHandle = Compare(folder, original, original, kPairByHandle);
    Print("the drawing itself, by handle", copyByHandle);
    const Pass copyByGeometry = Compare(folder, original, renumbered, kPairByGeometry);
    Print("the drawing renumbered, by geometry", copyByGeometry);
    // Each geometry pass is divided by its handle pass: 3.0 s against 1.5 s prints 2.00.
    std::printf("renumbered revision / revision:  %.2f  (goal 2)\n", revisionByGeometry.seconds / revisionByHandle.seconds);
    std::printf("renumbered copy / copy:          %.2f  (goal 2)\n", copyByGeometry.seconds / copyByHandle.seconds);
    return 0;
}
