// The plug-in's string table, by entry number.
#pragma once

#include <TextConversion.h>

enum ModuleStringId {
    IDS_SELECT_DIRECTORY = 1,
    IDS_RESULT_DRAWING_1 = 2,
    IDS_RESULT_DRAWING_2 = 3,
    IDS_RESULT_FILE = 4,
    IDS_SELECT_DRAWING = 5,
    IDS_OPEN_FAILED = 7,
    IDS_SAVE_FAILED = 8,
    IDS_MENU_NAME = 9,
    IDS_PALETTE_CAPTION = 14,
    IDS_SELECT_ONE_TYPE = 15,
};

// The entry's text, at most 1023 characters; empty for an entry the table does not hold.
TString ModuleString(int id);
