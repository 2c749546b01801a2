/*
 * Reads and writes the options of one INI section through the profile functions, with the file's
 * path held in a static buffer. FixSettingsFilePath or SetSettingsFilePath has to fill that buffer
 * before the first read or write. Reads go through CheckedProfileRead, writes go straight to the
 * file.
 */
#include "settings/SettingsStore.h"

#include "module/CheckedProfileRead.h"

#include <windows.h>

#include <standin_os.h>

#include <cstdio>
#include <vector>

namespace {

const TCHAR kSection[] = _T("CMP");
const TCHAR kSettingsFileName[] = _T("settings.ini");

TCHAR g_settingsFilePath[kTextBufferSize] = {0};

}  // namespace

const TCHAR* SettingsFilePath()
{
    return g_settingsFilePath;
}

void FixSettingsFilePath()
{
    TCHAR modulePath[kTextBufferSize] = {0};
    GetModuleFileName(CurrentModuleHandle(), modulePath, kTextBufferSize);

    // Keep the folder with its separator; a bare file name leaves the folder empty (the current one).
    TCHAR* lastSeparator = _tcsrchr(modulePath, PATH_SEPARATOR);
    size_t folderLength = lastSeparator ? static_cast<size_t>(lastSeparator - modulePath) + 1 : 0;
    size_t nameLength = _tcslen(kSettingsFileName);
    // If folder, name and terminator exceed the buffer, the folder is dropped whole and not cut:
    // 1011 characters plus the 12 of the name still fit, 1012 do not.
    if (folderLength + nameLength >= kTextBufferSize) folderLength = 0;

    TString path(modulePath, folderLength);
    path += kSettingsFileName;
    SetSettingsFilePath(path.c_str());
}

void SetSettingsFilePath(const TCHAR* path)
{
    // A null path is stored as an empty text.
    cadtext::CopyToBuffer(path ? TString(path) : TString(), g_settingsFilePath, kTextBufferSize);
}

void DefaultTempPath(TCHAR* buffer)
{
    TCHAR tempFolder[kTextBufferSize] = {0};
    DWORD length = GetTempPath(kTextBufferSize, tempFolder);
    // For a buffer that is too small, GetTempPath returns the size it needs, so the buffer's
    // content is not used.
    if (length >= static_cast<DWORD>(kTextBufferSize)) tempFolder[0] = 0;  // too long for any buffer of ours
    TString path(tempFolder);
    path += SETTING_TEMPPATH_FOLDER;
    path += PATH_SEPARATOR_TEXT;
    cadtext::CopyToBuffer(path, buffer, kTextBufferSize);
}

int ReadSettingInt(const TCHAR* key, int defaultValue)
{
    return static_cast<int>(
        CheckedProfileRead([&] { return GetPrivateProfileInt(kSection, key, defaultValue, g_settingsFilePath); }));
}

int ReadSettingColour(const TCHAR* key, int defaultColour)
{
    TCHAR buffer[kTextBufferSize] = {0};
    ReadSettingText(key, _T(""), buffer);
    const TCHAR* digit = buffer;
    if (*digit == _T('+')) ++digit;
    if (!*digit) return defaultColour;
    int colour = 0;
    for (; *digit; ++digit) {
        if (*digit < _T('0') || *digit > _T('9')) return defaultColour;
        colour = colour * 10 + (*digit - _T('0'));
        // Testing after each digit also keeps a long number from overflowing: "2559" stops at its
        // fourth digit. "+7" and "007" give 7, and "0" falls to the default at the end.
        if (colour > 255) return defaultColour;
    }
    return colour >= 1 ? colour : defaultColour;
}

void ReadSettingText(const TCHAR* key, const TCHAR* defaultText, TCHAR* buffer)
{
    CheckedProfileRead(
        [&] { return GetPrivateProfileString(kSection, key, defaultText, buffer, kTextBufferSize, g_settingsFilePath); });
}

TString ReadSettingWholeText(const TCHAR* key, const TCHAR* defaultText)
{
    std::vector<TCHAR> buffer(kTextBufferSize);
    for (;;) {
        const DWORD length = CheckedProfileRead([&] {
            return GetPrivateProfileString(kSection, key, defaultText, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           g_settingsFilePath);
        });
        // A value cut to the buffer fills it, short of a character's bytes at most.
        if (length + 4 < buffer.size()) return TString(buffer.data(), length);
        // A value of 1500 characters fills the first 1024, fails the test above and is read again
        // whole into 2048.
        buffer.resize(buffer.size() * 2);
    }
}

void WriteSetting(const TCHAR* key, const TCHAR* value)
{
    WritePrivateProfileString(kSection, key, value, g_settingsFilePath);
}

void WriteSettingInt(const TCHAR* key, int value)
{
    // Room enough for a 32-bit value: at most 11 characters with the sign, and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    TString text(digits, digits + std::char_traits<char>::length(digits));
    WriteSetting(key, text.c_str());
}
