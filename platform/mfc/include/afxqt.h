// The framework's seam to Qt, for the host application that embeds the windows in its own Qt
// widgets and for tests that drive the windows headless: the widget of a handle and back, and
// hooks through which a test answers what would otherwise wait for a user (modal dialogs,
// message boxes, the file and folder pickers).
#pragma once

#include "afxstr.h"
#include "windef.h"

#include <functional>
#include <vector>

class CDialog;
class QWidget;

namespace cadmfc {

// The Qt widget of a live window (for a docking bar, its content area); null otherwise.
QWidget* WidgetOf(HWND window);
// The handle of a widget that is a window of the framework; null for any other widget.
HWND HandleOf(const QWidget* widget);

// Makes sure the one GUI application object exists (the host creates it; tests and console
// runs get one made here, offscreen when there is no display).
void EnsureGuiApplication();

// The console host has nobody at a screen: while this is set, a modal dialog fails at once (DoModal
// answers -1) and a message box writes its text to standard error and answers its default button,
// rather than waiting for a click that never comes. A test hook, where one is set, still answers.
void SetNobodyToAnswer(bool nobody);
bool NobodyToAnswer();

// The places and sizes of docking bars remembered by tool id last as long as the host's session
// (the process). A program that runs several sessions one after another, as the window tests do,
// forgets them between two.
void ForgetDockBarPlaces();

// ---- Test hooks: each setter replaces the hook; an empty function removes it ----
// Called once a modal dialog is up and its loop about to run; the hook may click, type, let
// timers tick and end the dialog. If the dialog has not ended when the hook returns, the loop runs.
using ModalLoopHook = std::function<void(CDialog& dialog)>;
void SetModalLoopHook(ModalLoopHook hook);

struct MessageBoxRequest {
    HWND owner = nullptr;
    CString text;
    CString caption;
    UINT type = 0;
};
// Answers a message box instead of showing it: IDOK, IDYES ... (one of the box's buttons; any
// other answer makes the box fail with 0).
using MessageBoxHook = std::function<int(const MessageBoxRequest& request)>;
void SetMessageBoxHook(MessageBoxHook hook);

struct FileDialogRequest {
    HWND owner = nullptr;
    bool open = true;
    CString title;
    CString initialFolder;
    CString initialName;
    std::vector<std::pair<CString, CString>> filters;  // shown text, patterns
    CString defaultExtension;
    DWORD flags = 0;
};
// Picks the file instead of the dialog: true with the path, false for cancel.
using FileDialogHook = std::function<bool(const FileDialogRequest& request, CString& path)>;
void SetFileDialogHook(FileDialogHook hook);

// The open folder browser, as a test sees it.
class FolderBrowserSession {
public:
    virtual ~FolderBrowserSession() = default;
    virtual HWND Window() const = 0;
    virtual CString Title() const = 0;
    virtual UINT Flags() const = 0;
    // The folder selected now (empty for none).
    virtual CString Selection() const = 0;
    // Selects a folder as the user would: BFFM_SELCHANGED follows.
    virtual void Select(const CString& folder) = 0;
};
// Drives the browser instead of a user: true confirms the selection, false cancels.
using FolderBrowserHook = std::function<bool(FolderBrowserSession& session)>;
void SetFolderBrowserHook(FolderBrowserHook hook);

}  // namespace cadmfc
