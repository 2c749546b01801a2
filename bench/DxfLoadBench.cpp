// Loading a generated drawing of a million entities, measured against the floor of merely
// splitting the same bytes into tags, and the memory a load takes against the file's size.
//   dxf_load_bench [google benchmark flags]; DWGDELTA_BENCH_ENTITIES sets the size (1000000),
//   DWGDELTA_BENCH_DXF the file (generated in the temporary folder when missing).
#include "LargeDrawing.h"

#include "DatabaseImpl.h"
#include "dxf/DxfModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string g_path;
// Filled in main after ReportMemory has run, because this copy would otherwise raise the peak
// measured there.
std::string g_bytes;
// Zero means not measured yet; the benchmarks below then leave out their x_split counter instead
// of dividing by zero.
double g_splitSeconds = 0;  // one CountTagsOnly over the file, the floor

size_t EntityCount()
{
    // Text that isn't a number counts as 0. The value matters for the default file name and for
    // generating a missing file; an existing file named by DWGDELTA_BENCH_DXF is used whatever its
    // size.
    const char* text = std::getenv("DWGDELTA_BENCH_ENTITIES");
    return text ? std::strtoull(text, nullptr, 10) : 1000000;
}

std::string DrawingPath(size_t entities)
{
    if (const char* path = std::getenv("DWGDELTA_BENCH_DXF")) return path;
    return (std::filesystem::temp_directory_path() / ("dwgdelta-bench-" + std::to_string(entities) + ".dxf")).string();
}

// The process's peak resident memory so far, in bytes.
size_t PeakResidentBytes()
{
    // The kernel keeps VmHWM as a high-water mark in kB, so it can't fall when memory is freed.
    // The number starts after the six characters of "VmHWM:", and strtoull skips the blanks: 2048
    // kB becomes 2097152 bytes. Without such a line the function returns 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    return 0;
}

double Seconds(std::chrono::steady_clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Sets the floor that the x_split counters divide by, so it has to run before them. The library
// may call it several times while it looks for an iteration count, and g_splitSeconds keeps the
// lowest average of those calls.
void BM_CountTagsOnly(benchmark::State& state)
{
    size_t tags = 0;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tags = dxf::CountTagsOnly(g_bytes);
        total += std::chrono::steady_clock::now() - start;
        // Makes the count observable, so the optimizer can't drop the work being timed.
        benchmark::DoNotOptimize(tags);
    }
    // The fastest repetition is the floor: the others met a busier machine.
    const double seconds = Seconds(total) / static_cast<double>(state.iterations());
    if (g_splitSeconds == 0 || seconds < g_splitSeconds) g_splitSeconds = seconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_bytes.size()));
    state.counters["tags"] = static_cast<double>(tags);
}

// Keeps its own clock beside the library's. The drawing is destroyed at the end of the iteration,
// after total is updated, so x_split leaves the teardown out while the library's reported time
// includes it.
void BM_ReadDrawingFile(benchmark::State& state)
{
    std::chrono::steady_clock::duration total{};
    size_t tags = 0;
    for (auto _ : state) {
        dxf::Drawing drawing;
        const auto start = std::chrono::steady_clock::now();
        const dxf::ReadResult result = dxf::ReadDrawingFile(g_path, drawing);
        total += std::chrono::steady_clock::now() - start;
        if (result.status != dxf::ReadStatus::Ok) state.SkipWithError(result.message.c_str());
        tags = drawing.tags.size();
    }
    const double seconds = Seconds(total) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_bytes.size()));
    state.counters["tags"] = static_cast<double>(tags);
    // A mean load of 0.6 s over a floor of 0.2 s shows as 3.
    if (g_splitSeconds > 0) state.counters["x_split"] = seconds / g_splitSeconds;
}

void BM_ReadDrawingBytes(benchmark::State& state)
{
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        state.PauseTiming();
        // The load takes its input by move, so every iteration needs a fresh copy; making it is
        // kept out of both clocks.
        std::string copy = g_bytes;
        dxf::Drawing drawing;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(dxf::ReadDrawingBytes(std::move(copy), drawing).status);
        total += std::chrono::steady_clock::now() - start;
    }
    const double seconds = Seconds(total) / static_cast<double>(state.iterations());
    if (g_splitSeconds > 0) state.counters["x_split"] = seconds / g_splitSeconds;
}

void BM_WriteDrawingBytes(benchmark::State& state)
{
    dxf::Drawing drawing;
    // Parsed once, outside the loop, and written again in each iteration, so the loop times the
    // writing alone.
    dxf::ReadDrawingBytes(g_bytes, drawing);
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string written = dxf::WriteDrawingBytes(drawing);
        total += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(written.data());
    }
    const double seconds = Seconds(total) / static_cast<double>(state.iterations());
    if (g_splitSeconds > 0) state.counters["x_split"] = seconds / g_splitSeconds;
}

// The database's indexing of a drawing read (records, classes, owners, blocks, handles).
void BM_IndexDatabase(benchmark::State& state)
{
    std::chrono::steady_clock::duration total{};
    size_t records = 0;
    for (auto _ : state) {
        // Index needs a drawing that has been read but not indexed, so each iteration builds a new
        // database. Reading it and freeing it happen while the library's timing is paused.
        state.PauseTiming();
        auto impl = std::make_unique<arx::DatabaseImpl>();
        dxf::ReadDrawingBytes(g_bytes, impl->drawing);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        impl->Index();
        total += std::chrono::steady_clock::now() - start;
        records = impl->records.size();
        state.PauseTiming();
        impl.reset();
        state.ResumeTiming();
    }
    const double seconds = Seconds(total) / static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(records);
    if (g_splitSeconds > 0) state.counters["x_split"] = seconds / g_splitSeconds;
}

// Every record's handle looked up once, in file order, as a comparison pass does.
void BM_FindEveryHandle(benchmark::State& state)
{
    arx::DatabaseImpl impl;
    dxf::ReadDrawingBytes(g_bytes, impl.drawing);
    impl.Index();
    // The handles are copied out first, so the timed loop walks a plain array and its cost is
    // mostly that of the lookups.
    std::vector<uint64_t> handles;
    handles.reserve(impl.records.size());
    for (const arx::ObjectRecord& r : impl.records) handles.push_back(r.handle);
    for (auto _ : state) {
        uint64_t found = 0;
        // The sum has no meaning of its own; it ties the lookups to a value the optimizer must
        // keep.
        for (uint64_t handle : handles) found += impl.FindHandle(handle);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * handles.size()));
}

// Registration order is the default running order, so the floor comes first. A filter that leaves
// it out also removes the x_split counters.
BENCHMARK(BM_CountTagsOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadDrawingFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadDrawingBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteDrawingBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IndexDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FindEveryHandle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Peak memory of one load, before the benchmarks hold their own copy of the bytes.
bool ReportMemory()
{
    // The mark covers the whole process, including any generating done before, so the load is
    // charged with the rise alone: from 10 MB to 110 MB counts as 100 MB.
    const size_t before = PeakResidentBytes();
    dxf::Drawing drawing;
    const dxf::ReadResult result = dxf::ReadDrawingFile(g_path, drawing);
    if (result.status != dxf::ReadStatus::Ok) {
        std::fprintf(stderr, "cannot load %s: %s\n", g_path.c_str(), result.message.c_str());
        return false;
    }
    const size_t peak = PeakResidentBytes() - before;
    const double fileSize = static_cast<double>(drawing.fileBytes.size());
    // Uses capacities rather than sizes, so the slack left by vector growth counts as memory held.
    const size_t index = drawing.tags.capacity() * sizeof(dxf::Tag) + drawing.objects.capacity() * sizeof(dxf::Object) +
                         drawing.order.capacity() * sizeof(uint32_t);
    std::printf("file %s: %.1f MB, %zu tags, %zu objects\n", g_path.c_str(), fileSize / 1e6, drawing.tags.size(), drawing.objects.size());
    std::printf("peak memory of a load: %.1f MB = %.2f x the file size\n", static_cast<double>(peak) / 1e6, static_cast<double>(peak) / fileSize);
    // The bytes a tag divide the whole index, objects and order included, by the number of tags;
    // the excess over the size of a tag is their share plus the unused capacity.
    std::printf("held by the drawing: file bytes + %.1f MB of tags and objects = %.2f bytes a tag (tag itself %zu)\n",
                static_cast<double>(index) / 1e6, static_cast<double>(index) / static_cast<double>(drawing.tags.size()), sizeof(dxf::Tag));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t entities = EntityCount();
    g_path = DrawingPath(entities);
    if (!std::filesystem::exists(g_path)) {
        std::printf("generating %s (%zu entities)\n", g_path.c_str(), entities);
        if (!bench::WriteLargeDrawing(g_path, entities)) {
            std::fprintf(stderr, "cannot write %s\n", g_path.c_str());
            return 1;
        }
    }
    // Has to come before g_bytes is filled. Its drawing is freed on return, but the high-water
    // mark stays up, so a later measurement of this kind would come out too low.
    if (!ReportMemory()) return 1;
    std::ifstream in(g_path, std::ios::binary);
    g_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    // Initialize takes the flags it knows out of argv; whatever is left over ends the program with
    // 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
