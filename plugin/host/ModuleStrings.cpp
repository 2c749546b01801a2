/*
 * Looks up the plug-in's texts in a fixed table by scanning for the entry number.
 */
#include "host/ModuleStrings.h"

namespace {

struct Entry {
    int id;
    const TCHAR* text;
};

// The texts as the module's resources hold them.
const Entry kStrings[] = {
    {IDS_SELECT_DIRECTORY, _T("Please select directory")},
    {IDS_RESULT_DRAWING_1, _T("compare1.dwg")},
    {IDS_RESULT_DRAWING_2, _T("compare2.dwg")},
    {IDS_RESULT_FILE, _T("cmp.txt")},
    {IDS_SELECT_DRAWING, _T("Please select the path of drawing.")},
    {IDS_OPEN_FAILED, _T("\nOpen file %s failed.\nPlease ensure it can be read and compatible with current AutoCAD version.")},
    {IDS_SAVE_FAILED, _T("Save result file failed.")},
    {IDS_MENU_NAME, _T("Trevalo")},
    {10, _T("Trevalo Cmp - Compare DWG (GUI)")},
    {11, _T("Trevalo Cmp - Compare DWG (CMD)")},
    {12, _T("Trevalo Cmp - Show Result")},
    {13, _T("Trevalo Cmp - About")},
    {IDS_PALETTE_CAPTION, _T("Compare Result Window")},
    {IDS_SELECT_ONE_TYPE, _T("Pleaset select one entity at least.")},
};

}  // namespace

// The number is searched for, not used as an index, because the numbering has a gap: 6 is absent,
// so entry 7 sits at index 5. The text comes back as stored, so the %s in IDS_OPEN_FAILED is left
// for the caller to fill.
TString ModuleString(int id)
{
    for (const Entry& entry : kStrings) {
        if (entry.id == id) return entry.text;
    }
    return TString();
}
