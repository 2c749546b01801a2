// The plug-in's options: one INI file, "settings.ini", beside the plug-in module, section CMP.
// Nothing is held in memory: every read goes to the file, so a change (from a dialog or by hand)
// takes effect at the next read.
#pragma once

#include <standin_os.h>
#include <tchar.h>

// Keys of section CMP, with the defaults every reader passes.
#define SETTING_LAYER _T("LAYER")
#define SETTING_TEXTHEIGHT _T("TEXTHEIGHT")
#define SETTING_ZAXIS _T("ZAXIS")
#define SETTING_COLOR _T("COLOR")
#define SETTING_LINETYPE _T("LINETYPE")
#define SETTING_COLORDELETE _T("COLORDELETE")
#define SETTING_COLORMODIFY _T("COLORMODIFY")
#define SETTING_COLORADD _T("COLORADD")
#define SETTING_AUTODELETE _T("AutoDelete")
#define SETTING_ISDIR _T("ISDIR")
#define SETTING_LASTOLD _T("LASTOLD")
#define SETTING_LASTNEW _T("LASTNEW")
#define SETTING_LASTDIR1 _T("LASTDIR1")
#define SETTING_LASTDIR2 _T("LASTDIR2")
#define SETTING_TEMPPATH _T("TempPath")
#define SETTING_MATCH _T("MATCH")
#define SETTING_ENTITIES _T("ENTITIES")

enum SettingDefaults {
    kDefaultIgnoreFlag = 0,  // LAYER, TEXTHEIGHT, ZAXIS, COLOR, LINETYPE: compare everything
    kDefaultIsDir = 0,
    kDefaultColorDelete = 1,
    kDefaultColorModify = 2,
    kDefaultColorAdd = 3,
    kDefaultAutoDelete = 1,
    kDefaultMatch = 0,  // MATCH: pair by handle only; 1 pairs the rest by geometry
};

// LASTOLD, LASTNEW, LASTDIR1 and LASTDIR2 default to an empty text; TempPath to DefaultTempPath.
#define SETTING_DEFAULT_TEXT _T("")
// The folder under the system's temporary folder that TempPath defaults to.
#define SETTING_TEMPPATH_FOLDER _T("kedoCmp")

// Every text the plug-in fetches goes through a buffer of this many characters (1023 and the end).
constexpr int kTextBufferSize = 1024;

// The settings file's full path; empty until FixSettingsFilePath has run.
const TCHAR* SettingsFilePath();

// Fixes SettingsFilePath from the file of the module this code is linked into (the plug-in module):
// cut after its last separator, then "settings.ini". Called once when the plug-in loads.
void FixSettingsFilePath();

// Points the store at another file (tests, and tools that keep their settings elsewhere).
void SetSettingsFilePath(const TCHAR* path);

// TempPath's default: the system's temporary folder, "kedoCmp" and the separator. Fills buffer (of
// kTextBufferSize characters).
void DefaultTempPath(TCHAR* buffer);

int ReadSettingInt(const TCHAR* key, int defaultValue);
// A colour index of the palette, 1 to 255: the whole value must be such a number. Anything else (by
// block 0, by layer 256, a word, nothing, another notation) would leave a status unseen, and gives
// the default. Every reader of COLORDELETE, COLORMODIFY and COLORADD goes through it, so that the
// recoloured drawings, the Settings dialog's swatches and a report's legend show one colour.
int ReadSettingColour(const TCHAR* key, int defaultColour);
// Copies at most kTextBufferSize - 1 characters into buffer (of kTextBufferSize characters).
void ReadSettingText(const TCHAR* key, const TCHAR* defaultText, TCHAR* buffer);
// The whole value, however long: for a path, which cut would name another file.
TString ReadSettingWholeText(const TCHAR* key, const TCHAR* defaultText);
void WriteSetting(const TCHAR* key, const TCHAR* value);
void WriteSettingInt(const TCHAR* key, int value);
