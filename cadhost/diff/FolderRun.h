// dwgdelta-diff on whole folder trees (-r), on a list of pairs (--pairs), or on one part of either
// (--shard), and the joining of the parts' JSON (--merge). Each pair is compared by this program
// run again on the two drawings, up to -j of them at a time; each of those runs loads the plug-in
// from a copy of the module of its slot, whose settings name a result base folder of the slot's
// own, so that two pairs whose drawings have one name never share a result folder. The results
// come out in the order of the pair list whatever the order in which the runs end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct FolderJob {
    bool recursive = false;   // -r DIR1 DIR2
    std::string pairsFile;    // --pairs FILE; - for standard input
    bool listPairs = false;   // print the pair list instead of comparing
    std::string shard;        // --shard K/N
    std::string merge;        // --merge OUT: words are the parts
    size_t jobs = 0;          // -j; 0: one per core
    bool jobsGiven = false;

    // Taken from the options of the one-pair form.
    std::vector<std::string> words;
    std::string json, html, keep, module;
    bool brief = false, verbose = false;
    // The options each pair's run is given, as they were given to this one.
    std::vector<std::string> forward;

    bool wanted() const { return recursive || !pairsFile.empty() || listPairs || !shard.empty() || !merge.empty() || jobsGiven; }
};

// The version of the folder document that -r --json and --merge write.
constexpr int kFolderReportVersion = 1;

// Exit status as diff -r: 0 no pair differs and no drawing is only in one folder, 1 some do, 2
// trouble (each pair that could not be compared is said on standard error).
int RunFolderJob(const FolderJob& job);

// The parts' documents joined: the element texts of the array under key at the top of a JSON
// object, each as it is written; false when the text holds no such array.
bool TopLevelArray(const std::string& json, const std::string& key, std::vector<std::string>& elements);
