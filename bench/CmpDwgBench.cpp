// -CMPDWG end to end in the headless host, on generated pairs of large drawings, as ratios to the
// floor of merely splitting both files into tags, measured in one run:
//   - the 1%-changed pair against the tag split of both its files;
//   - the host's peak memory against the two files' size;
//   - a pair of twice as many entities against the 1%-changed pair (linear in entities);
//   - the drawing against an unrelated one, every entity deleted and every one of the other
//     added, against the 1%-changed pair (linear in differences);
// then the windowed host comparing the 1%-changed pair (result_window_bench beside this program):
// how long the window is held, and the frame times while the user zooms and pans the result.
//
//   build/bench/cmpdwg_bench [ENTITIES=1000000] [--rounds N] [--no-window]
//
// The drawings are generated on first use into $TMPDIR/dwgdelta-bench (about 1.5 GB for the
// default size); the module runs from a copy there, beside a settings file of its own that keeps
// the result folders there too.
#include "LargeDrawing.h"

#include "dxf/DxfModel.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunFigures {
    bool ok = false;
    double wall = 0;         // seconds
    double cpu = 0;          // user + system seconds
    double peakBytes = 0;    // the largest resident set of the process
    std::string counts;      // "3334 modified, 3333 deleted, 3333 added." as the host printed it
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the program by argument vector, its output into outputPath; the figures of that process.
RunFigures Run(const std::vector<std::string>& arguments, const std::string& outputPath,
               const std::vector<std::string>& extraEnvironment = {})
{
    RunFigures figures;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnvironment);
    for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
        return figures;
    }
    int status = 0;
    struct rusage usage {};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    figures.wall = Seconds(start);
    figures.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream output(outputPath);
    std::string line;
    while (std::getline(output, line)) {
        if (line.find(" modified, ") != std::string::npos) figures.counts = line;
    }
    if (!figures.ok) std::fprintf(stderr, "%s failed; its output is in %s\n", argv[0], outputPath.c_str());
    return figures;
}

// The floor: both files mapped and split into tags, nothing kept; the fastest of a few tries.
double TagSplitSeconds(const std::vector<std::string>& paths, size_t& tags)
{
    double best = 1e30;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        tags = 0;
        for (const std::string& path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat info {};
            if (fd < 0 || ::fstat(fd, &info) != 0) return 0;
            const auto size = static_cast<size_t>(info.st_size);
            void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            ::close(fd);
            if (bytes == MAP_FAILED) return 0;
            tags += dxf::CountTagsOnly(std::string_view(static_cast<const char*>(bytes), size));
            ::munmap(bytes, size);
        }
        best = std::min(best, Seconds(start));
    }
    return best;
}

bool Generate(const std::string& path, size_t entities, bench::DrawingKind kind)
{
    if (fs::exists(path)) return true;
    std::printf("generating %s\n", path.c_str());
    std::fflush(stdout);
    const std::string partial = path + ".partial";
    if (!bench::WriteLargeDrawing(partial, entities, kind)) return false;
    fs::rename(partial, path);
    return true;
}

struct Pair {
    std::string name;
    std::string drawing1, drawing2;
    std::string script;
    double bytes = 0;
};

Pair MakePair(const std::string& folder, const std::string& name, const std::string& drawing1, const std::string& drawing2)
{
    Pair pair{name, drawing1, drawing2, folder + "/" + name + ".scr",
              static_cast<double>(fs::file_size(drawing1) + fs::file_size(drawing2))};
    std::ofstream script(pair.script);
    script << "-CMPDWG\n" << drawing1 << "\n" << drawing2 << "\n";
    return pair;
}

void Print(const char* label, const RunFigures& run)
{
    std::printf("  %-24s wall %6.2f s  cpu %6.2f s  peak %7.1f MB  %s\n", label, run.wall, run.cpu, run.peakBytes / 1e6,
                run.counts.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    size_t entities = 1000000;
    int rounds = 3;
    bool window = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--no-window") window = false;
        else if (!argument.empty() && argument[0] != '-') entities = std::strtoull(argument.c_str(), nullptr, 10);
        else {
            std::fprintf(stderr, "usage: %s [ENTITIES] [--rounds N] [--no-window]\n", argv[0]);
            return 2;
        }
    }
    const std::string folder = bench::BenchFolder();
    const std::string results = folder + "/results";
    const std::string moduleFolder = folder + "/module";
    fs::create_directories(results);
    fs::create_directories(moduleFolder);

    const std::string n = std::to_string(entities), twice = std::to_string(2 * entities);
    const std::string original = folder + "/cmp-" + n + "-original.dxf";
    const std::string revision = folder + "/cmp-" + n + "-revision.dxf";
    const std::string unrelated = folder + "/cmp-" + n + "-unrelated.dxf";
    const std::string original2 = folder + "/cmp-" + twice + "-original.dxf";
    const std::string revision2 = folder + "/cmp-" + twice + "-revision.dxf";
    using bench::DrawingKind;
    if (!Generate(original, entities, DrawingKind::kOriginal) || !Generate(revision, entities, DrawingKind::kRevision) ||
        !Generate(unrelated, entities, DrawingKind::kUnrelated) ||
        !Generate(original2, 2 * entities, DrawingKind::kOriginal) ||
        !Generate(revision2, 2 * entities, DrawingKind::kRevision)) {
        std::fprintf(stderr, "cannot write the drawings into %s\n", folder.c_str());
        return 1;
    }

    // The module's own copy, so that its settings file (beside it) is the benchmark's.
    const std::string module = moduleFolder + "/dwgdelta17.arx";
    fs::copy_file(DWGDELTA_MODULE, module, fs::copy_options::overwrite_existing);
    {
        std::ofstream settings(moduleFolder + "/settings.ini");
        settings << "[CMP]\nTempPath=" << results << "\n";
    }

    const Pair changed = MakePair(folder, "changed-" + n, original, revision);
    const Pair larger = MakePair(folder, "changed-" + twice, original2, revision2);
    const Pair different = MakePair(folder, "unrelated-" + n, original, unrelated);
    // Each run starts from an empty result base folder: a result folder left by an earlier run of
    // the same Drawing 1 keeps that run's higher-numbered entries, which would be read again here.
    auto compare = [&](const Pair& pair) {
        std::error_code ignored;
        fs::remove_all(results, ignored);
        fs::create_directories(results);
        return Run({DWGDELTA_HOST, "--console", "--load", module, pair.script}, folder + "/" + pair.name + ".out");
    };

    size_t tags = 0;
    std::printf("%zu entities a drawing; the pair's files %.1f MB\n", entities, changed.bytes / 1e6);
    std::vector<double> floorRatio, memoryRatio, entityRatio, differenceRatio, cpuRatio;
    for (int round = 1; round <= rounds; ++round) {
        const double split = TagSplitSeconds({changed.drawing1, changed.drawing2}, tags);
        std::printf("round %d: tag split of both files %.3f s (%zu tags)\n", round, split, tags);
        const RunFigures one = compare(changed);
        Print("1% changed", one);
        const RunFigures two = compare(larger);
        Print("twice the entities", two);
        const RunFigures all = compare(different);
        Print("unrelated", all);
        if (!one.ok || !two.ok || !all.ok || split <= 0) return 1;
        floorRatio.push_back(one.wall / split);
        cpuRatio.push_back(one.cpu / split);
        memoryRatio.push_back(one.peakBytes / changed.bytes);
        entityRatio.push_back(two.wall / one.wall);
        differenceRatio.push_back(all.wall / one.wall);
    }
    std::printf("ratios, median of %d rounds:\n", rounds);
    std::printf("  end to end / tag split of both files  %5.2f  (goal 5; in processor time %.2f)\n", Median(floorRatio),
                Median(cpuRatio));
    std::printf("  peak memory / both files' size        %5.2f  (goal 2)\n", Median(memoryRatio));
    std::printf("  twice the entities / 1%% changed       %5.2f  (goal 2.1)\n", Median(entityRatio));
    std::printf("  unrelated / 1%% changed                %5.2f  (goal 2)\n", Median(differenceRatio));
    std::fflush(stdout);

    if (!window) return 0;
    std::vector<std::string> environment;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) environment.push_back("QT_QPA_PLATFORM=offscreen");
    const std::string windowOutput = folder + "/window.out";
    fs::remove_all(results);
    fs::create_directories(results);
    const RunFigures shown = Run({DWGDELTA_WINDOW_BENCH, module, changed.drawing1, changed.drawing2}, windowOutput, environment);
    std::ifstream report(windowOutput);
    std::printf("the windowed host comparing the 1%% pair (peak %.1f MB):\n%s", shown.peakBytes / 1e6,
                std::string(std::istreambuf_iterator<char>(report), std::istreambuf_iterator<char>()).c_str());
    return shown.ok ? 0 : 1;
}
