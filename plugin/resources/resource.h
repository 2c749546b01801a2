// Ids of the plug-in's resources: string-table entries, dialog templates, controls and images.
// Shared by dwgdelta.rc and by the code that builds the dialogs.
#pragma once

// ---- String table ----------------------------------------------------------------------------
#define IDS_SELECT_DIRECTORY 1
// RunCompareJob appends entries 2 to 4 to the result folder's path, so each text must be a bare
// file name and differ from the other two.
#define IDS_RESULT_DRAWING1 2
#define IDS_RESULT_DRAWING2 3
#define IDS_RESULT_FILE 4
#define IDS_SELECT_DRAWING_PATH 5
// Used as a printf format with one argument, the path of the drawing that could not be read.
#define IDS_OPEN_FILE_FAILED 7
#define IDS_SAVE_RESULT_FAILED 8
#define IDS_MENU_NAME 9
#define IDS_MENU_COMPARE_GUI 10
#define IDS_MENU_COMPARE_CMD 11
#define IDS_MENU_SHOW_RESULT 12
#define IDS_MENU_ABOUT 13
#define IDS_PALETTE_CAPTION 14
#define IDS_SELECT_ONE_ENTITY 15
// Further texts of ours, clear of the numbered entries above.
#define IDS_PROMPT_DRAWING1 101
#define IDS_PROMPT_DRAWING2 102
// A format taking one int, the percentage; a literal percent sign in the text must be doubled.
#define IDS_COMPARING_PROGRESS 103
// A format taking the drawing's label first and then the int percentage, so the placeholders must
// keep that order.
#define IDS_COMPARING_CONSOLE 104
#define IDS_RESULT_ALREADY_CLOSED 105
#define IDS_COLUMN_HANDLE 106
#define IDS_COLUMN_TYPE 107
#define IDS_COLUMN_STATUS 108
#define IDS_RESULT_FOLDER 109
#define IDS_RESULT_COUNTS 110
#define IDS_RESULT_MORE_ROWS 111
#define IDS_DIRECTORY_INVALID 112
// A format with two strings: the shared default base folder, then the user's own.
#define IDS_NO_OWN_RESULT_FOLDER 113
#define IDS_DIALOG_NEEDS_WINDOW 120

// ---- Dialog templates and images -------------------------------------------------------------
#define IDD_DLGCMP 200
#define IDD_DLGENTITIES 203
#define IDD_DLGSETTINGS 204
#define IDD_DLGRESULT 205
#define IDD_DLGSHOW 206
#define IDD_DLGWAIT 207
#define IDI_PRODUCT 208
#define IDB_BANNER 209
#define IDD_DLGABOUT 253

// ---- Controls --------------------------------------------------------------------------------
#define IDC_BTN_ENTITIES 213
#define IDC_BTN_SELECT_ALL 221
#define IDC_BTN_SELECT_NONE 222
#define IDC_LIST_ENTITIES 226
#define IDC_CHK_AUTODELETE 227
#define IDC_BTN_BROWSE_RESULT 230
#define IDC_LIST_RESULT 231
#define IDC_EDIT_RESULT_FOLDER 232
#define IDC_CHK_IGNORE_LAYER 236
#define IDC_CHK_IGNORE_TEXTHEIGHT 237
#define IDC_CHK_IGNORE_ZAXIS 238
#define IDC_CHK_IGNORE_COLOR 239
#define IDC_CHK_IGNORE_LINETYPE 240
#define IDC_BTN_COLOR_DELETE 241
#define IDC_BTN_COLOR_MODIFY 242
#define IDC_BTN_COLOR_ADD 243
#define IDC_BTN_HORIZONTALLY 244
#define IDC_BTN_VERTICALLY 245
#define IDC_EDIT_PATH1 248
#define IDC_EDIT_PATH2 249
#define IDC_BTN_BROWSE1 250
#define IDC_BTN_BROWSE2 251
#define IDC_BTN_OPTIONS 252
#define IDC_EDIT_ABOUT 257
#define IDC_CHK_COMPARE_DIRS 260
#define IDC_LABEL_PATH1 261
// Same value as IDC_LABEL_PATH1: ids need only be unique within one dialog, so a template must not
// hold both.
#define IDC_HYPERLINK 261
#define IDC_LABEL_PATH2 262
#define IDC_EDIT_RESULT_BASE 263
#define IDC_BTN_BROWSE_BASE 264
// CDlgWait::SetProgress writes to the control right after this one, so the progress text must stay
// next in the template.
#define IDC_WAIT_LABEL 266
#define IDC_BTN_ABOUT 267
