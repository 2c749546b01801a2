// The pairs of a folder comparison: the drawings of folder 1 (*.dwg and *.dxf, whatever the case
// of the extension), each with the file of the same relative path in folder 2, found without
// regard to case as the dialog's folder mode finds a partner; and the drawings only one folder
// has. The same list is what --list-pairs prints and --pairs reads, and what --shard cuts into parts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct FolderItem {
    std::string name;     // the relative path (folder 1's spelling, or folder 2's when only there)
    std::string oldPath;  // as the folders were given, joined; empty when only folder 2 has it
    std::string newPath;  // empty when only folder 1 has it
    bool paired() const { return !oldPath.empty() && !newPath.empty(); }
};

// Every drawing of both trees, in byte order of the relative names; false with the reason when a
// folder cannot be read.
bool ListFolderItems(const std::string& folder1, const std::string& folder2, std::vector<FolderItem>& items, std::string& why);

// One item a line: name, old path, new path, separated by tabs, the missing side empty. A line of
// two fields is a pair named by its old path.
std::string PairListText(const std::vector<FolderItem>& items);
bool ReadPairList(const std::string& text, std::vector<FolderItem>& items, std::string& why);

// "K/N": the K-th of N parts, K from 1. Item i belongs to part i mod N + 1, so that the parts are
// alike in size and in what they hold whatever the order of the tree.
struct Shard {
    size_t part = 1, of = 1;
};
bool ParseShard(const std::string& text, Shard& shard, std::string& why);
bool InShard(size_t index, const Shard& shard);
