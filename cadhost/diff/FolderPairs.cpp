/*
 * Builds the list of drawing pairs, either by matching two folder trees by relative name or by
 * reading tab-separated text, and picks a share of it by index. ListFolderItems() collects the
 * drawings of both trees, looks up each name of folder 1 through Listings and then adds what is
 * left of folder 2. PairListText() writes items in the three-field form that ReadPairList() also
 * takes. An item with one empty path stands for a drawing found on one side only.
 */
#include "FolderPairs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsDrawingName(const fs::path& name)
{
    const std::string extension = Lower(name.extension().string());
    return extension == ".dwg" || extension == ".dxf";
}

std::string Joined(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The drawings of a tree by relative name, sorted.
bool Drawings(const std::string& folder, std::vector<std::string>& names, std::string& why)
{
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        why = "no folder " + folder;
        return false;
    }
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
    // A failed step leaves the loop through the error test, and the check after it turns a
    // half-read tree into a failure rather than a short list.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code kind;
        if (!walk->is_regular_file(kind) || !IsDrawingName(walk->path().filename())) continue;
        names.push_back(walk->path().lexically_relative(folder).generic_string());
    }
    if (error) {
        why = "cannot read the folder " + folder + ": " + error.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

// The entries of folder 2's folders, each listed once.
class Listings {
public:
    explicit Listings(std::string root) : m_root(std::move(root)) {}

    // The relative path of folder 2 that matches name without regard to case, each component
    // spelled as folder 2 holds it (its own spelling first, where it has one); false when none.
    bool partner(const std::string& name, std::string& found)
    {
        std::string at;
        const fs::path parts(name);
        size_t left = static_cast<size_t>(std::distance(parts.begin(), parts.end()));
        for (const fs::path& part : parts) {
            const bool last = --left == 0;
            const std::vector<Entry>& entries = list(at);
            const Entry* chosen = nullptr;
            for (const Entry& entry : entries) {
                // Only the last component may be a file, and those before it must be folders: for
                // A/B.dwg, a file named A and a folder named B.dwg are both passed over.
                if (entry.folder == last || Lower(entry.name) != Lower(part.string())) continue;
                if (entry.name == part.string()) {
                    chosen = &entry;
                    break;
                }
                // The entries are sorted, so without an exact spelling the first match wins
                // whatever order the file system gives: PLAN.dwg before plan.dwg when Plan.dwg is
                // sought.
                if (!chosen) chosen = &entry;
            }
            if (!chosen) return false;
            at = at.empty() ? chosen->name : at + "/" + chosen->name;
        }
        found = at;
        return true;
    }

private:
    struct Entry {
        std::string name;
        bool folder;
    };
    // Reads a folder on the first request and answers from the map afterwards. The reference stays
    // valid while other folders are added, since std::map does not move its elements. A folder
    // that cannot be opened is kept as one with no entries.
    const std::vector<Entry>& list(const std::string& relative)
    {
        auto known = m_listings.find(relative);
        if (known != m_listings.end()) return known->second;
        std::vector<Entry>& entries = m_listings[relative];
        std::error_code error;
        for (fs::directory_iterator it(Joined(m_root, relative), error); !error && it != fs::directory_iterator(); it.increment(error)) {
            std::error_code kind;
            const bool folder = it->is_directory(kind);
            if (folder || it->is_regular_file(kind)) entries.push_back({it->path().filename().string(), folder});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return entries;
    }

    std::string m_root;
    std::map<std::string, std::vector<Entry>> m_listings;
};

// Empty fields are kept, since an empty path has a meaning: a line with n tabs gives n + 1 fields,
// so a trailing tab yields an empty last one.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

bool ListFolderItems(const std::string& folder1, const std::string& folder2, std::vector<FolderItem>& items, std::string& why)
{
    std::vector<std::string> names1, names2;
    if (!Drawings(folder1, names1, why) || !Drawings(folder2, names2, why)) return false;
    Listings listings(folder2);
    std::set<std::string> partnered;
    for (const std::string& name : names1) {
        std::string partner;
        if (listings.partner(name, partner)) {
            // The set holds folder 2's own spelling, as names2 does; the name from folder 1 may
            // differ in case, and the drawing would then be listed again as new.
            partnered.insert(partner);
            items.push_back({name, Joined(folder1, name), Joined(folder2, partner)});
        } else {
            items.push_back({name, Joined(folder1, name), ""});
        }
    }
    for (const std::string& name : names2) {
        if (!partnered.count(name)) items.push_back({name, "", Joined(folder2, name)});
    }
    std::stable_sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    return true;
}

std::string PairListText(const std::vector<FolderItem>& items)
{
    std::string text;
    for (const FolderItem& item : items) text += item.name + "\t" + item.oldPath + "\t" + item.newPath + "\n";
    return text;
}

bool ReadPairList(const std::string& text, std::vector<FolderItem>& items, std::string& why)
{
    size_t start = 0, number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines are skipped, so that the number in a message is the line's
        // place in the text.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::string> fields = Fields(line);
        FolderItem item;
        if (fields.size() == 2) {
            // The name comes from the first path that is not empty: a line of a tab and b.dwg
            // gives an item named b.dwg without an old path.
            item = {fields[0].empty() ? fields[1] : fields[0], fields[0], fields[1]};
        } else if (fields.size() == 3) {
            item = {fields[0], fields[1], fields[2]};
        } else {
            why = "line " + std::to_string(number) + " of the pair list is not NAME<tab>OLD<tab>NEW or OLD<tab>NEW";
            return false;
        }
        if (item.name.empty() || (item.oldPath.empty() && item.newPath.empty())) {
            why = "line " + std::to_string(number) + " of the pair list names no drawing";
            return false;
        }
        items.push_back(item);
    }
    return true;
}

bool ParseShard(const std::string& text, Shard& shard, std::string& why)
{
    const size_t slash = text.find('/');
    char* end = nullptr;
    const std::string part = text.substr(0, slash), of = slash == std::string::npos ? "" : text.substr(slash + 1);
    errno = 0;
    // The digit test is there because strtoul() also takes leading spaces and signs, and -1 would
    // come out as a huge number. errno shows an overflow, and end must reach the terminator, so
    // that 2x is refused.
    const unsigned long k = part.empty() || !std::isdigit(static_cast<unsigned char>(part[0])) ? 0 : std::strtoul(part.c_str(), &end, 10);
    const bool kGood = k > 0 && end && !*end && errno == 0;
    end = nullptr;
    const unsigned long n = of.empty() || !std::isdigit(static_cast<unsigned char>(of[0])) ? 0 : std::strtoul(of.c_str(), &end, 10);
    if (!kGood || !(n > 0 && end && !*end && errno == 0) || k > n) {
        why = "--shard needs K/N with 1 <= K <= N, not " + text;
        return false;
    }
    shard = {k, n};
    return true;
}

// The index counts from 0 and the part from 1: shard 2 of 3 takes 1, 4, 7 and so on, and each
// index falls to exactly one part. The divisor must not be 0, which ParseShard() ensures for the
// shards it accepts.
bool InShard(size_t index, const Shard& shard)
{
    return index % shard.of + 1 == shard.part;
}
