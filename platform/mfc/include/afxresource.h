// The module resource registry. Every module that carries a resource script registers its
// compiled templates, strings and images under its own module handle when it loads (the source
// the resource compiler writes does that) and takes them back when it unloads. Dialogs and
// strings are looked up in the current resource module only, which the resource stack switches:
// a plug-in makes its own module current around every window it builds from its resources.
#pragma once

#include "windows.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Compiled resources, as the resource compiler lays them out (texts are UTF-8) -------------
struct AFX_RC_DLGITEM {
    const char* className;
    const char* text;
    int textOrdinal;  // an image id for pictures and icons, else -1
    int id;
    uint32_t style;
    uint32_t exStyle;
    short x, y, cx, cy;
};

struct AFX_RC_DIALOG {
    unsigned id;
    uint32_t style;
    uint32_t exStyle;
    short x, y, cx, cy;
    const char* caption;
    const char* fontFace;
    short fontPointSize;
    short fontWeight;
    bool fontItalic;
    const AFX_RC_DLGITEM* items;  // in tab order
    size_t itemCount;
};

struct AFX_RC_STRING {
    unsigned id;
    const char* text;
};

struct AFX_RC_IMAGE {
    enum Kind { kBitmap, kIcon };
    unsigned id;
    Kind kind;
    const unsigned char* bytes;  // the .bmp or .ico file as it is
    size_t size;
    int width, height;
};

struct AFX_RC_MODULE {
    const AFX_RC_DIALOG* dialogs;
    size_t dialogCount;
    const AFX_RC_STRING* strings;  // sorted by id
    size_t stringCount;
    const AFX_RC_IMAGE* images;
    size_t imageCount;
};

// A module is named by any address inside it (CurrentModuleHandle); null names the executable.
void AfxRegisterModuleResources(HINSTANCE module, const AFX_RC_MODULE* resources);
void AfxUnregisterModuleResources(HINSTANCE module, const AFX_RC_MODULE* resources);

// ---- The current resource module and its stack ------------------------------------------------
// Null (the executable) until someone sets another.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// Makes the module current and remembers the one before; the pop restores it. A pop with
// nothing pushed changes nothing and answers FALSE. The host's document manager calls these.
void CadPushResourceHandle(HINSTANCE module);
BOOL CadPopResourceHandle();

// ---- Looking resources up --------------------------------------------------------------------
// The string-table entry of the module, copied into the buffer cut to bufferSize - 1 characters.
// Returns the number of characters copied, 0 when the module holds no such entry.
int LoadString(HINSTANCE module, UINT id, TCHAR* buffer, int bufferSize);

namespace cadmfc {

// The same lookups for the framework itself. A module that registered nothing, or that is gone,
// holds nothing.
bool FindString(HINSTANCE module, UINT id, std::basic_string<TCHAR>& text);
const AFX_RC_DIALOG* FindDialogTemplate(HINSTANCE module, UINT id);
const AFX_RC_IMAGE* FindImage(HINSTANCE module, UINT id, AFX_RC_IMAGE::Kind kind);

}  // namespace cadmfc
