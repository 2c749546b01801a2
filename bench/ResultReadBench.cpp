// Reading a large result file back, as the result list does (ReadResultSection of DIFF, DELETE and
// ADD), against the floor of reading the file's bytes and finding its lines once. The read-back
// must grow linearly with the entries: the time per entry of the largest size over that of the
// smallest should stay near 1.
//   build/bench/result_read_bench [ENTRIES...]   (default 1000000 3500000; files go to $TMPDIR)
// Each size is read in a process of its own, stopped after --limit SECONDS (120), so that a
// read-back that does not grow linearly shows as "more than" rather than hours.
#include "LargeDrawing.h"
#include "resultfile/ResultFile.h"

#include <standin_os.h>
#include <windows.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A result file of `entries` differences, as a comparison writes it: a tenth modified, a tenth
// deleted, the rest added (a drawing against a much smaller one), handles as hexadecimal text and
// the types of a plan in turn.
void WriteResultFile(const std::string& path, long entries)
{
    const TCHAR* const types[] = {_T("LINE"), _T("LWPOLYLINE"), _T("INSERT"), _T("TEXT"),
                                  _T("CIRCLE"), _T("DIMENSION"), _T("MTEXT"), _T("ARC")};
    std::filesystem::remove(path);
    const TString file = cadtext::FromUtf8(path);
    DeferredResultWrites writes(file.c_str());
    WriteResultFilePaths(_T("/results/compare_big_dxf/compare1.dwg"), _T("/results/compare_big_dxf/compare2.dwg"),
                         file.c_str());
    const long diff = entries / 10, deleted = entries / 10, added = entries - diff - deleted;
    char handle[32];
    auto write = [&](const TCHAR* section, long count, long first) {
        for (long i = 0; i < count; ++i) {
            std::snprintf(handle, sizeof handle, "%lX", static_cast<unsigned long>(first + i));
            WriteResultEntry(section, static_cast<int>(i), cadtext::FromUtf8(handle).c_str(), types[(first + i) % 8],
                             file.c_str());
        }
    };
    write(RESULT_SECTION_DIFF, diff, 0x100);
    write(RESULT_SECTION_DELETE, deleted, 0x100 + diff);
    write(RESULT_SECTION_ADD, added, 0x100 + diff + deleted);
    WriteResultCounts(static_cast<int>(diff), static_cast<int>(deleted), static_cast<int>(added), file.c_str());
    writes.finish();
}

// The floor: the file's bytes read and its lines found, once.
double FloorSeconds(const std::string& path, size_t& lines)
{
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lines = 0;
    for (const char* at = bytes.data(); (at = static_cast<const char*>(std::memchr(at, '\n', bytes.data() + bytes.size() - at)));
         ++at) {
        ++lines;
    }
    return Seconds(start);
}

struct ReadBack {
    double seconds = -1;  // -1: stopped at the limit
    size_t rows = 0;
    long peakKilobytes = 0;
};

// ReadResultSection of the three sections in a child process, stopped after `limit` seconds.
ReadBack TimeReadBack(const std::string& path, unsigned limit)
{
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::alarm(limit);
        const TString file = cadtext::FromUtf8(path);
        const auto start = std::chrono::steady_clock::now();
        size_t rows = 0;
        for (const TCHAR* section : {RESULT_SECTION_DIFF, RESULT_SECTION_DELETE, RESULT_SECTION_ADD}) {
            rows += ReadResultSection(section, file.c_str()).size();
        }
        ReadBack done{Seconds(start), rows, 0};
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        done.peakKilobytes = usage.ru_maxrss;
        [[maybe_unused]] ssize_t written = ::write(report[1], &done, sizeof done);
        ::_exit(0);
    }
    ::close(report[1]);
    ReadBack done;
    if (::read(report[0], &done, sizeof done) != sizeof done) done = {};
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return done;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<long> sizes;
    unsigned limit = 120;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
            limit = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            sizes.push_back(std::atol(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {1000000, 3500000};
    const std::filesystem::path folder = bench::BenchFolder();

    double firstPerEntry = 0;
    for (long entries : sizes) {
        const std::string path = (folder / ("cmp-" + std::to_string(entries) + ".txt")).string();
        const auto writing = std::chrono::steady_clock::now();
        WriteResultFile(path, entries);
        const double written = Seconds(writing);
        size_t lines = 0;
        const double floor = FloorSeconds(path, lines);
        const ReadBack read = TimeReadBack(path, limit);
        const double megabytes = double(std::filesystem::file_size(path)) / 1e6;
        if (read.seconds < 0) {
            std::printf("%9ld entries, %.0f MB (written in %.1f s): read-back stopped after %u s (floor %.3f s)\n", entries,
                        megabytes, written, limit, floor);
            continue;
        }
        const double perEntry = read.seconds / double(entries);
        if (firstPerEntry == 0) firstPerEntry = perEntry;
        std::printf("%9ld entries, %.0f MB (written in %.1f s): read-back %.2f s, %zu rows, floor %.3f s, ratio %.1f, "
                    "%.0f ns an entry (%.2f of the first size's), peak %.0f MB\n",
                    entries, megabytes, written, read.seconds, read.rows, floor, read.seconds / floor, perEntry * 1e9,
                    perEntry / firstPerEntry, double(read.peakKilobytes) / 1024);
        std::filesystem::remove(path);
    }
    return 0;
}
