/*
 * Holds the process-wide state behind the test hooks: one flag and one store of four callbacks. A
 * setter moves the new callback into the store, replacing the earlier one. There is no locking, so
 * setting and reading need to happen on one thread or be ordered by the callers.
 */
#include "TestHooks.h"

namespace cadmfc {
namespace {

bool g_nobodyToAnswer = false;

struct Hooks {
    ModalLoopHook modalLoop;
    MessageBoxHook messageBox;
    FileDialogHook fileDialog;
    FolderBrowserHook folderBrowser;
};

// Built on the first call, so a hook set from another file's static initialiser finds the store
// ready.
Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

}  // namespace

void SetNobodyToAnswer(bool nobody) { g_nobodyToAnswer = nobody; }
bool NobodyToAnswer() { return g_nobodyToAnswer; }

void SetModalLoopHook(ModalLoopHook hook) { TheHooks().modalLoop = std::move(hook); }
void SetMessageBoxHook(MessageBoxHook hook) { TheHooks().messageBox = std::move(hook); }
void SetFileDialogHook(FileDialogHook hook) { TheHooks().fileDialog = std::move(hook); }
void SetFolderBrowserHook(FolderBrowserHook hook) { TheHooks().folderBrowser = std::move(hook); }

// Copies: a hook may replace itself (or open another dialog) while it runs.
ModalLoopHook CurrentModalLoopHook() { return TheHooks().modalLoop; }
MessageBoxHook CurrentMessageBoxHook() { return TheHooks().messageBox; }
FileDialogHook CurrentFileDialogHook() { return TheHooks().fileDialog; }
FolderBrowserHook CurrentFolderBrowserHook() { return TheHooks().folderBrowser; }

}  // namespace cadmfc
