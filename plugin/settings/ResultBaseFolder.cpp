#include "settings/ResultBaseFolder.h"

#include "settings/SettingsStore.h"

#include <windows.h>

#include <string>
#include <unistd.h>

TString SharedDefaultBaseFolder()
{
    TCHAR buffer[kTextBufferSize] = {0};
    DefaultTempPath(buffer);
    return buffer;
}

TString OwnDefaultBaseFolder()
{
    const TString shared = SharedDefaultBaseFolder();
    TString own = shared.substr(0, shared.size() - 1);
    own += _T("-");
    own += cadtext::FromUtf8(std::to_string(getuid()));
    own += PATH_SEPARATOR_TEXT;
    return own;
}

namespace {

// The temporary folder is shared here: the default base folder must be the user's own, and is made
// so. When neither default is, there is none (empty), and a job refuses to run.
TString PrivateDefaultBaseFolder()
{
    const TString shared = SharedDefaultBaseFolder();
    if (EnsurePrivateDirectory(shared.c_str())) return shared;
    const TString own = OwnDefaultBaseFolder();
    return EnsurePrivateDirectory(own.c_str()) ? own : TString();
}

}  // namespace

TString GetResultBaseFolder(ResultBaseRefusal* refusal)
{
    ResultBaseRefusal ignored;
    ResultBaseRefusal& why = refusal ? *refusal : ignored;
    why = ResultBaseRefusal::kNone;
    // Whole: a long path cut to a buffer would name another folder, and results would go there.
    TString folder = ReadSettingWholeText(SETTING_TEMPPATH, _T(""));
    if (!folder.empty() && folder.front() != PATH_SEPARATOR) {
        why = ResultBaseRefusal::kRelativeTempPath;
        return TString();
    }
    if (!folder.empty() && IsOtherUsersLink(folder.c_str())) {
        why = ResultBaseRefusal::kOtherUsersLink;
        return TString();
    }
    // A default is made only when it is the one taken: a TempPath of the user's choice, or one
    // refused, leaves the temporary folder alone.
    if (folder.empty() || !PathFileExists(folder.c_str())) {
        folder = PrivateDefaultBaseFolder();
        if (folder.empty()) why = ResultBaseRefusal::kNoOwnDefault;
    }
    if (!folder.empty() && folder.back() != PATH_SEPARATOR) folder += PATH_SEPARATOR;
    return folder;
}
