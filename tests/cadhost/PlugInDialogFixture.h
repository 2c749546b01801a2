// The plug-in's dialogs in the host window, driven as a user would: the real module loaded from a
// folder of the test's own (its settings file beside it), a temporary folder and a desktop of the
// test's own, and a script that answers each dialog, message box and picker as it comes up.
#pragma once

#include "FakeDesktop.h"
#include "HostWindowFixture.h"

#include <rxregsvc.h>

#include <afxdialog.h>
#include <afxqt.h>
#include <windows.h>
#include <winuser.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hostwindow {

// Template ids of the plug-in's dialogs (its resource script's) and the caption of the host's
// colour dialog.
constexpr UINT kCompareDialog = 200;
constexpr UINT kEntitiesDialog = 203;
constexpr UINT kSettingsDialog = 204;
constexpr UINT kAboutDialog = 253;
constexpr UINT kColorDialog = 0;  // the host's: known by its caption
inline const QString kColorDialogCaption = QStringLiteral("Select Color");

inline std::string Utf8(const CString& text) { return cadtext::ToUtf8(text.GetString()); }

// ---- Reading and working a dialog's controls, by the ids of the plug-in's templates ----
inline QWidget* Control(const CDialog& dialog, int id)
{
    CWnd* control = dialog.GetDlgItem(id);
    return control ? cadmfc::WidgetOf(control->m_hWnd) : nullptr;
}
inline std::string TextOf(const CDialog& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return Utf8(text);
}
inline void Click(CDialog& dialog, int id)
{
    CWnd* control = dialog.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    control->SendMessage(BM_CLICK);
}
// Types into an edit box key by key, over what it held.
inline void Type(CDialog& dialog, int id, const std::string& text)
{
    auto* edit = qobject_cast<QLineEdit*>(Control(dialog, id));
    ASSERT_NE(edit, nullptr) << "no edit box " << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
}
inline bool IsChecked(const CDialog& dialog, int id)
{
    auto* box = qobject_cast<QCheckBox*>(Control(dialog, id));
    return box && box->isChecked();
}
inline bool IsEnabled(const CDialog& dialog, int id)
{
    QWidget* control = Control(dialog, id);
    return control && control->isEnabled();
}
inline bool HasFocus(const CDialog& dialog, int id)
{
    QWidget* control = Control(dialog, id);
    return control && QApplication::focusWidget() == control;
}
inline QString Caption(const CDialog& dialog) { return cadmfc::WidgetOf(dialog.m_hWnd)->windowTitle(); }

// Answers every dialog, message box and picker from queues the test fills; what came up is kept.
class DialogScript {
public:
    using Handler = std::function<void(CDialog& dialog)>;

    DialogScript()
    {
        cadmfc::SetModalLoopHook([this](CDialog& dialog) { Answer(dialog); });
        cadmfc::SetMessageBoxHook([this](const cadmfc::MessageBoxRequest& request) {
            messages.push_back(Utf8(request.text));
            messageTypes.push_back(request.type);
            if (m_messageAnswers.empty()) return (request.type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
            const int answer = m_messageAnswers.front();
            m_messageAnswers.pop_front();
            return answer;
        });
        cadmfc::SetFileDialogHook([this](const cadmfc::FileDialogRequest& request, CString& path) {
            fileRequests.push_back(request);
            if (m_files.empty()) return false;
            const std::optional<std::string> answer = m_files.front();
            m_files.pop_front();
            if (!answer) return false;
            path = CString(cadtext::FromUtf8(*answer));
            return true;
        });
        cadmfc::SetFolderBrowserHook([this](cadmfc::FolderBrowserSession& browser) {
            folderTitles.push_back(Utf8(browser.Title()));
            folderFlags.push_back(browser.Flags());
            folderStarts.push_back(Utf8(browser.Selection()));
            if (m_folders.empty()) return false;
            const std::optional<std::string> answer = m_folders.front();
            m_folders.pop_front();
            if (!answer) return false;
            browser.Select(CString(cadtext::FromUtf8(*answer)));
            return true;
        });
    }
    ~DialogScript()
    {
        cadmfc::SetModalLoopHook({});
        cadmfc::SetMessageBoxHook({});
        cadmfc::SetFileDialogHook({});
        cadmfc::SetFolderBrowserHook({});
        for (const auto& [id, handlers] : m_handlers) {
            EXPECT_TRUE(handlers.empty()) << "dialog " << id << " was expected " << handlers.size() << " more time(s)";
        }
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // The next showing of the dialog is answered by the handler, which must close it.
    void On(UINT templateId, Handler handler) { m_handlers[templateId].push_back(std::move(handler)); }
    void AnswerMessage(int answer) { m_messageAnswers.push_back(answer); }
    // The next file picker chooses the path (none: cancelled).
    void PickFile(std::optional<std::string> path) { m_files.push_back(std::move(path)); }
    void PickFolder(std::optional<std::string> folder) { m_folders.push_back(std::move(folder)); }

    std::vector<UINT> shown;
    std::vector<std::string> messages;
    std::vector<UINT> messageTypes;
    std::vector<cadmfc::FileDialogRequest> fileRequests;
    std::vector<std::string> folderTitles;
    std::vector<UINT> folderFlags;
    std::vector<std::string> folderStarts;

private:
    void Answer(CDialog& dialog)
    {
        const UINT id = Caption(dialog) == kColorDialogCaption ? kColorDialog : dialog.TemplateId();
        shown.push_back(id);
        std::deque<Handler>& handlers = m_handlers[id];
        const HWND window = dialog.m_hWnd;
        if (handlers.empty()) {
            ADD_FAILURE() << "dialog " << id << " came up unexpectedly";
            dialog.EndDialog(IDCANCEL);
            return;
        }
        Handler handler = std::move(handlers.front());
        handlers.pop_front();
        // As the user meets it: up and active, its focus where the dialog put it.
        QWidget* widget = cadmfc::WidgetOf(window);
        QElapsedTimer clock;
        clock.start();
        while (widget && QApplication::activeWindow() != widget && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 10);
        handler(dialog);
        // A handler that left its dialog open would hold the test in the dialog's loop.
        QTimer::singleShot(0, [window, id] {
            if (auto* open = dynamic_cast<CDialog*>(CWnd::FromHandle(window)); open && open->IsModalRunning()) {
                ADD_FAILURE() << "dialog " << id << " was left open";
                open->EndDialog(IDCANCEL);
            }
        });
    }

    std::map<UINT, std::deque<Handler>> m_handlers;
    std::deque<int> m_messageAnswers;
    std::deque<std::optional<std::string>> m_files;
    std::deque<std::optional<std::string>> m_folders;
};

class PlugInDialogTest : public HostWindowTest {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        desktop = std::make_unique<fixtures::FakeDesktop>(dir);
        module = dir.File("dwgdelta.arx");
        std::filesystem::copy_file(std::string(DWGDELTA_BINARY_DIR) + "/modules/dwgdelta" + std::to_string(CADPLATFORM_RELEASE) + ".arx",
                                   module);
        TString why;
        ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why)) << fixtures::U(why);
    }
    void TearDown() override
    {
        TString why;
        acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why);
        desktop.reset();
        HostWindowTest::TearDown();
    }

    void Run(const QString& command)
    {
        window->runCommandLine(command);
        QApplication::processEvents();
    }
    std::string SettingsPath() const { return dir.File("settings.ini"); }
    void WriteSettings(const std::string& lines) { fixtures::WriteBytes(SettingsPath(), "[CMP]\n" + lines); }
    // A key of the settings file as it is written; none when it is not there.
    std::optional<std::string> Setting(const std::string& key) const
    {
        TCHAR value[1024] = {0};
        const TString section = _T("CMP");
        GetPrivateProfileString(section.c_str(), fixtures::T(key).c_str(), _T("\x01"), value, 1024, fixtures::T(SettingsPath()).c_str());
        const std::string text = fixtures::U(value);
        if (text == "\x01") return std::nullopt;
        return text;
    }
    // Where results go when TempPath is not set.
    std::string DefaultBaseFolder() const { return dir.File("tmp/kedoCmp/"); }

    std::string module;
    std::unique_ptr<fixtures::FakeDesktop> desktop;
};

}  // namespace hostwindow
