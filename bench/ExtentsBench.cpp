// The extents of every model-space entity, as the host window computes them to fit a drawing into
// its window when it opens, as a ratio to loading the drawing: fitting should cost a small part of
// the loading.
//   build/bench/extents_bench [ENTITIES]     (default 1,000,000; the file goes to $TMPDIR)
#include "LargeDrawing.h"
#include "ModelSpaceWalk.h"

#include <standin_os.h>
#include <dbents.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t entities = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const std::string folder = bench::BenchFolder();
    const std::string path = folder + "/pass-" + std::to_string(entities) + "-a.dxf";
    if (!std::filesystem::exists(path) && !bench::WriteLargeDrawing(path, entities)) return 1;

    auto start = std::chrono::steady_clock::now();
    auto db = std::make_unique<AcDbDatabase>(false, true);
    if (db->readDwgFile(cadtext::FromUtf8(path).c_str()) != Acad::eOk) return 1;
    const double loading = Seconds(start);

    start = std::chrono::steady_clock::now();
    AcDbExtents all;
    size_t bounded = 0;
    fixtures::ForEachEntity(*db, AcDb::kForRead, [&](AcDbEntity* entity) {
        AcDbExtents part;
        if (entity->getGeomExtents(part) == Acad::eOk) {
            all.addExt(part);
            ++bounded;
        }
    });
    const double extents = Seconds(start);

    std::printf("entities: %zu, with extents: %zu\n", entities, bounded);
    std::printf("extents from (%.1f, %.1f) to (%.1f, %.1f)\n", all.minPoint().x, all.minPoint().y, all.maxPoint().x,
                all.maxPoint().y);
    std::printf("loading:           %.2f s\n", loading);
    std::printf("all extents:       %.2f s\n", extents);
    std::printf("extents / loading: %.2f\n", extents / loading);
    return 0;
}
