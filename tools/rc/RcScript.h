// What a resource script holds once parsed: dialog templates with their controls in tab order, the
// string table and the images, all with numeric ids. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

// Where a script went wrong: the file and line, so that a build log points at the culprit.
struct RcError {
    std::string file;
    int line = 0;
    std::string message;

    std::string Describe() const;
};

struct RcControl {
    std::string className;   // "Button", "Static", "Edit", "ListBox", "SysListView32", ...
    std::string text;        // caption, when textOrdinal is -1
    int textOrdinal = -1;    // an image resource id (pictures and icons name their image by number)
    int id = -1;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int line = 0;
};

struct RcDialog {
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::string caption;
    std::string fontFace;
    int fontPointSize = 0;
    int fontWeight = 0;
    bool fontItalic = false;
    std::vector<RcControl> controls;
    int line = 0;
};

struct RcString {
    int id = 0;
    std::string text;
    int line = 0;
};

enum class RcImageKind { Bitmap, Icon };

struct RcImage {
    int id = 0;
    RcImageKind kind = RcImageKind::Bitmap;
    std::string path;             // as resolved against the script's folder
    std::vector<uint8_t> bytes;   // the file as it is
    int width = 0, height = 0;    // of the bitmap, or of the icon's largest image
    int line = 0;
};

struct RcScript {
    std::vector<RcDialog> dialogs;
    std::vector<RcString> strings;
    std::vector<RcImage> images;
    std::vector<std::string> inputs;  // every file read, for the build's dependency list
};

}  // namespace rc
