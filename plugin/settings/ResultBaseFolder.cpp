#include "settings/ResultBaseFolder.h"

#include "settings/SettingsStore.h"

#include <windows.h>

#include <string>
#include <unistd.h>

TString GetResultBaseFolder()
{
    TCHAR buffer[kTextBufferSize] = {0};
    DefaultTempPath(buffer);
    TString fallback = buffer;
    // The temporary folder is shared here: the default base folder must be the user's own.
    if (!EnsurePrivateDirectory(fallback.c_str())) {
        TString own = fallback.substr(0, fallback.size() - 1);
        own += _T("-");
        own += cadtext::FromUtf8(std::to_string(getuid()));
        own += PATH_SEPARATOR_TEXT;
        fallback = EnsurePrivateDirectory(own.c_str()) ? own : TString();
    }
    ReadSettingText(SETTING_TEMPPATH, fallback.c_str(), buffer);
    TString folder = buffer;
    if (folder.empty() || !PathFileExists(folder.c_str())) folder = fallback;
    if (!folder.empty() && folder.back() != PATH_SEPARATOR) folder += PATH_SEPARATOR;
    return folder;
}
