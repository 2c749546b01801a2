// dwgdelta-diff as git's external diff (GIT_EXTERNAL_DIFF, or diff.<driver>.command): git gives
//   PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE
// with two more, NEW-PATH and what git says of the rename, for a renamed or copied file, and PATH
// alone for an unmerged one. An added or deleted file's missing side is /dev/null with "." for its
// hex and mode. Any exit status but 0 stops git ("external diff died"), so in this form the tool
// prints and exits 0 whether the drawings differ or not.
#pragma once

#include <string>
#include <vector>

struct GitPair {
    std::string path;     // as in the repository
    std::string newPath;  // the same unless renamed or copied
    std::string oldFile, oldHex, oldMode;
    std::string newFile, newHex, newMode;
    std::string renaming;  // git's lines about a rename or copy ("similarity index 90%" ...)
    bool unmerged = false;
};

// Whether the words after the options are git's: always with --git; else when git's environment for
// an external diff is there (GIT_DIFF_PATH_COUNTER, GIT_DIFF_PATH_TOTAL) and there are 1, 7 or 9 of
// them; else when there are exactly 7, which nothing but git's form has.
bool LooksLikeGit(const std::vector<std::string>& words, bool gitOption);
bool ReadGitPair(const std::vector<std::string>& words, GitPair& pair, std::string& why);

// The lines git's own diff starts a file with: "diff --git a/PATH b/PATH", what happened to the
// file (new, deleted, mode, rename) and its "index" line.
std::string GitHeader(const GitPair& pair);
// "a/PATH" or "b/PATH", as the header names the two sides.
std::string GitSideName(const GitPair& pair, bool newSide);
