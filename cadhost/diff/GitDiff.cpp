/*
 * Recognises the words git passes to an external diff, sorts them into a GitPair and writes from
 * that pair the header lines of a git diff. ReadGitPair has to succeed before GitHeader or
 * GitSideName is given the pair. Reader and header both ask Missing whether a side is absent, so
 * they agree on what counts as added or deleted.
 */
#include "GitDiff.h"

#include "EmptyDrawing.h"

#include <cstdlib>

namespace {

bool Missing(const std::string& file, const std::string& hex)
{
    return file == kNoDrawing && hex == ".";
}

// git's header abbreviates object names to seven digits; a side it has no name for is all zeros.
std::string ShortHex(const std::string& hex)
{
    if (hex == ".") return "0000000";
    return hex.substr(0, 7);
}

}  // namespace

bool LooksLikeGit(const std::vector<std::string>& words, bool gitOption)
{
    // With the option the count is not looked at here; ReadGitPair turns down a wrong one with a
    // reason.
    if (gitOption) return true;
    const bool fromGit = std::getenv("GIT_DIFF_PATH_COUNTER") || std::getenv("GIT_DIFF_PATH_TOTAL");
    if (fromGit && (words.size() == 1 || words.size() == 7 || words.size() == 9)) return true;
    return words.size() == 7;
}

bool ReadGitPair(const std::vector<std::string>& words, GitPair& pair, std::string& why)
{
    pair = GitPair();
    if (words.size() == 1) {
        pair.path = pair.newPath = words[0];
        pair.unmerged = true;
        return true;
    }
    if (words.size() != 7 && words.size() != 9) {
        why = "git gives an external diff 7 words (PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE), 9 for "
              "a rename, 1 for an unmerged file; " + std::to_string(words.size()) + " given";
        return false;
    }
    pair.path = words[0];
    pair.oldFile = words[1];
    pair.oldHex = words[2];
    pair.oldMode = words[3];
    pair.newFile = words[4];
    pair.newHex = words[5];
    pair.newMode = words[6];
    // Only the nine-word form carries a new path, at index 7; otherwise both sides share the first
    // word.
    pair.newPath = words.size() == 9 ? words[7] : words[0];
    if (words.size() == 9) pair.renaming = words[8];
    if (Missing(pair.oldFile, pair.oldHex) && Missing(pair.newFile, pair.newHex)) {
        why = "git gave /dev/null for both sides of " + pair.path;
        return false;
    }
    return true;
}

std::string GitSideName(const GitPair& pair, bool newSide)
{
    return newSide ? "b/" + pair.newPath : "a/" + pair.path;
}

std::string GitHeader(const GitPair& pair)
{
    std::string out = "diff --git " + GitSideName(pair, false) + " " + GitSideName(pair, true) + "\n";
    // An unmerged pair has empty modes and hexes, so nothing more can be said of it.
    if (pair.unmerged) return out;
    const bool added = Missing(pair.oldFile, pair.oldHex);
    const bool deleted = Missing(pair.newFile, pair.newHex);
    bool sameMode = false;
    if (added) {
        out += "new file mode " + pair.newMode + "\n";
    } else if (deleted) {
        out += "deleted file mode " + pair.oldMode + "\n";
    } else if (pair.oldMode != pair.newMode) {
        out += "old mode " + pair.oldMode + "\nnew mode " + pair.newMode + "\n";
    } else {
        sameMode = true;
    }
    if (!pair.renaming.empty()) {
        out += pair.renaming;
        if (out.back() != '\n') out += "\n";
    }
    // A change of mode alone, 100644 to 100755 with equal hexes, gets no index line. The mode ends
    // the line only when both sides share it.
    if (pair.oldHex != pair.newHex || (added || deleted)) {
        out += "index " + ShortHex(pair.oldHex) + ".." + ShortHex(pair.newHex) + (sameMode ? " " + pair.oldMode : "") + "\n";
    }
    return out;
}
