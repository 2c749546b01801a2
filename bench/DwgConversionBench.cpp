// What reading a DWG costs: its conversion to DXF (LibreDWG, a process of its own) against loading
// the DXF it gives, for one file, by default the largest DWG of the shared drawings.
//   dwg_conversion_bench [FILE.dwg] [RUNS]
#include "dxf/DwgConversion.h"
#include "dxf/DxfModel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef DWGDELTA_SHARED_DIR
// A fallback for builds that do not set the folder, relative to the working directory. It must
// stay a string literal, because it is joined to other literals below.
#define DWGDELTA_SHARED_DIR "../shared"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Returns an empty string if the folder cannot be opened, since the error code then leaves the
// iterator at its end. The extension match is case-sensitive, and the strict size comparison keeps
// the first of equally large files.
std::string LargestSharedDwg()
{
    std::string largest;
    std::uintmax_t size = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DWGDELTA_SHARED_DIR "/drawings", error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".dwg") continue;
        if (entry.file_size() > size) {
            size = entry.file_size();
            largest = entry.path().string();
        }
    }
    return largest;
}

// Needs at least one value. For an even count it takes the upper of the two middle values: with 4
// runs that is index 2, the third smallest.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : LargestSharedDwg();
    // At least one run is forced, even for text that atoi reads as 0, so Median never gets an
    // empty list.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (path.empty()) {
        std::fprintf(stderr, "no DWG file given and none in " DWGDELTA_SHARED_DIR "/drawings\n");
        return 2;
    }
    std::string dwg;
    // The DWG is read once, ahead of the loop, so reading it from disk is not part of the
    // conversion time.
    if (dxf::ReadFileBytes(path, dwg).status != dxf::ReadStatus::Ok) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    std::vector<double> conversions, loads;
    size_t dxfSize = 0, tags = 0;
    for (int run = 0; run < runs; ++run) {
        dxf::DwgConversion conversion;
        std::string& dxfBytes = conversion.dxfBytes;
        auto start = Clock::now();
        const dxf::ReadResult converted = dxf::ConvertDwgToDxf(dwg, conversion);
        conversions.push_back(Seconds(Clock::now() - start));
        if (converted.status != dxf::ReadStatus::Ok) {
            std::fprintf(stderr, "%s\n", converted.message.c_str());
            return 1;
        }
        // The size has to be taken now, because the load below is handed the bytes by move.
        dxfSize = dxfBytes.size();
        // A fresh drawing for each run; it is destroyed at the end of the iteration, after the
        // load time has been recorded.
        dxf::Drawing drawing;
        start = Clock::now();
        const dxf::ReadResult loaded = dxf::ReadDrawingBytes(std::move(dxfBytes), drawing);
        loads.push_back(Seconds(Clock::now() - start));
        if (loaded.status != dxf::ReadStatus::Ok) {
            std::fprintf(stderr, "the converted DXF does not load: %s\n", loaded.message.c_str());
            return 1;
        }
        tags = drawing.tags.size();
    }
    const double conversion = Median(conversions), load = Median(loads);
    std::printf("%s: DWG %zu bytes, converted DXF %zu bytes, %zu tags; median of %d runs\n", path.c_str(), dwg.size(),
                dxfSize, tags, runs);
    std::printf("conversion %.3f s, load of the converted DXF %.4f s: conversion / load = %.0f\n", conversion, load,
                conversion / load);
    return 0;
}
