// The folder browser: a window of its own with the folder tree, the selected path and OK/Cancel.
// It answers BFFM_SETSELECTION, BFFM_SETSTATUSTEXT and BFFM_ENABLEOK like the shell's, and
// tells its callback BFFM_INITIALIZED once up and BFFM_SELCHANGED at every change of selection.
#include "shlobj.h"

#include "ItemIdList.h"
#include "QtText.h"
#include "TestHooks.h"
#include "standin_os.h"
#include "WindowRecord.h"
#include "afxqt.h"
#include "afxwnd.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The browser is both the window that the callback sends its messages to and the session a test
// hook drives. Tree, path field, messages and hook all change the selection through SetSelection,
// which keeps the widgets in step.
class FolderBrowser : public CWnd, public cadmfc::FolderBrowserSession {
public:
    explicit FolderBrowser(const BROWSEINFO& info) : m_info(info) {}
    ~FolderBrowser() override
    {
        // The connections go first: their lambdas capture this, and taking the window down may
        // still make widgets emit signals.
        m_receiver.reset();
        if (m_hWnd) DestroyWindow();
    }

    bool Open();
    // True when the user (or the hook) confirmed a folder.
    bool Run();

    HWND Window() const override { return m_hWnd; }
    CString Title() const override { return m_info.lpszTitle ? CString(m_info.lpszTitle) : CString(); }
    UINT Flags() const override { return m_info.ulFlags; }
    CString Selection() const override { return CString(cadmfc::FromQString(m_selection)); }
    void Select(const CString& folder) override { SetSelection(cadmfc::ToQString(folder.GetString()), true); }

    const QString& Chosen() const { return m_selection; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool SetSelection(const QString& path, bool notify);
    void Finish(bool accepted);
    bool Acceptable() const;
    void Notify(UINT message, LPARAM lParam)
    {
        if (m_info.lpfn) m_info.lpfn(m_hWnd, message, lParam, m_info.lParam);
    }

    // Held by reference: the caller's record must outlive the browser.
    const BROWSEINFO& m_info;
    QString m_selection;
    // These widgets belong to the window and go with it; the pointers then turn null, which is why
    // later uses test them.
    QPointer<QLineEdit> m_path;
    QPointer<QTreeView> m_tree;
    QPointer<QFileSystemModel> m_model;
    QPointer<QLabel> m_status;
    QPointer<QPushButton> m_ok;
    // The receiver of the widgets' signals: it dies with this object, and the connections with it,
    // while the widgets themselves may outlive it until Qt deletes them.
    std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>();
    // Points to the loop on Run's stack while it is executing, and is null otherwise, as when a
    // hook answers.
    QEventLoop* m_loop = nullptr;
    bool m_accepted = false;
    // Set while SetSelection updates the widgets, so that their signals do not start another
    // selection.
    bool m_updating = false;
};

bool FolderBrowser::Open()
{
    const CRect rect(0, 0, 420, 460);
    CWnd* owner = CWnd::FromHandle(m_info.hwndOwner);
    if (!CreateEx(0, AfxRegisterWndClass(0), _T("Browse For Folder"), WS_POPUP | WS_CAPTION | WS_SYSMENU, rect, owner, 0)) return false;
    QWidget* window = cadmfc::WidgetOf(m_hWnd);
    window->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(window);
    auto* title = new QLabel(cadmfc::ToQString(m_info.lpszTitle), window);
    title->setWordWrap(true);
    layout->addWidget(title);
    m_status = new QLabel(window);
    m_status->setVisible(m_info.ulFlags & BIF_STATUSTEXT);
    layout->addWidget(m_status);
    m_model = new QFileSystemModel(window);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    const std::string* root = cadmfc::PathOfItemIdList(m_info.pidlRoot);
    // The model watches from the given root; the tree is confined to it separately below, by its
    // root index.
    m_model->setRootPath(root ? QString::fromStdString(*root) : QDir::rootPath());
    m_tree = new QTreeView(window);
    m_tree->setModel(m_model);
    // Column 0 is the name; size, type and date are of no use for choosing a folder.
    for (int column = 1; column < m_model->columnCount(); ++column) m_tree->hideColumn(column);
    m_tree->setHeaderHidden(true);
    if (root) m_tree->setRootIndex(m_model->index(QString::fromStdString(*root)));
    layout->addWidget(m_tree, 1);
    m_path = new QLineEdit(window);
    layout->addWidget(m_path);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), window);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), window);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    QObject* receiver = m_receiver.get();
    // The selection model exists only once the tree has its model, so this must come after
    // setModel.
    QObject::connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, receiver, [this](const QModelIndex& index) {
        if (!m_updating && m_model) SetSelection(m_model->filePath(index), true);
    });
    QObject::connect(m_path, &QLineEdit::editingFinished, receiver, [this] {
        if (!m_updating && m_path) SetSelection(m_path->text(), true);
    });
    QObject::connect(m_ok, &QPushButton::clicked, receiver, [this] { Finish(true); });
    QObject::connect(cancel, &QPushButton::clicked, receiver, [this] { Finish(false); });
    // Nothing is selected yet; SetSelection enables the button once there is an acceptable folder.
    m_ok->setEnabled(false);
    CenterWindow();
    window->show();
    return true;
}

// Asked again when the dialog ends, not only when the button is enabled, since the folder may have
// vanished in between.
bool FolderBrowser::Acceptable() const
{
    if (m_selection.isEmpty()) return false;
    return !(m_info.ulFlags & BIF_RETURNONLYFSDIRS) || QFileInfo(m_selection).isDir();
}

bool FolderBrowser::SetSelection(const QString& path, bool notify)
{
    const QFileInfo info(path);
    // The shell ignores a selection that names no folder.
    if (path.isEmpty() || !info.isDir()) return false;
    // Stored absolute and cleaned, so "/work/../data/" is kept as "/data".
    m_selection = QDir::cleanPath(info.absoluteFilePath());
    m_updating = true;
    if (m_path) m_path->setText(QDir::toNativeSeparators(m_selection));
    // Moving the tree's current index emits currentChanged; without m_updating that would call
    // back here and notify twice.
    if (m_tree && m_model) m_tree->setCurrentIndex(m_model->index(m_selection));
    m_updating = false;
    // Done before the callback is told, so a BFFM_ENABLEOK that it sends in answer to
    // BFFM_SELCHANGED has the last word on the button.
    if (m_ok) m_ok->setEnabled(Acceptable());
    if (notify) {
        const LPITEMIDLIST list = cadmfc::NewItemIdList(m_selection.toStdString());
        Notify(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
        // The list lives only for the duration of the callback, which must copy whatever it wants
        // to keep.
        CoTaskMemFree(list);
    }
    return true;
}

void FolderBrowser::Finish(bool accepted)
{
    // Confirming without an acceptable folder does nothing, and the window stays open.
    if (accepted && !Acceptable()) return;
    m_accepted = accepted;
    if (m_loop) m_loop->exit(0);
}

LRESULT FolderBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BFFM_SETSELECTIONA:
    case BFFM_SETSELECTIONW: {
        QString path;
        // A zero wParam means lParam is an item list, otherwise a text. If the list yields no
        // path, path stays empty and SetSelection refuses it, so the answer is FALSE.
        if (!wParam) {
            const std::string* folder = cadmfc::PathOfItemIdList(reinterpret_cast<LPCITEMIDLIST>(lParam));
            if (folder) path = QString::fromStdString(*folder);
        } else if (message == BFFM_SETSELECTIONA) {
            path = QString::fromUtf8(reinterpret_cast<const char*>(lParam));
        } else {
            path = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(lParam));
        }
        return SetSelection(path, true) ? TRUE : FALSE;
    }
    case BFFM_SETSTATUSTEXTA:
    case BFFM_SETSTATUSTEXTW:
        if (m_status) {
            m_status->setText(message == BFFM_SETSTATUSTEXTA ? QString::fromUtf8(reinterpret_cast<const char*>(lParam))
                                                             : QString::fromWCharArray(reinterpret_cast<const wchar_t*>(lParam)));
        }
        return TRUE;
    case BFFM_ENABLEOK:
        // The callback can disable the button at will but cannot enable it while nothing is
        // selected. Finish still applies its own test.
        if (m_ok) m_ok->setEnabled(lParam != 0 && !m_selection.isEmpty());
        return TRUE;
    case WM_CLOSE:
        // Closing counts as a cancel. The message does not reach the base class, so the window
        // stays until the browser's destructor takes it down.
        Finish(false);
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

bool FolderBrowser::Run()
{
    // The handle is kept in a local because the callback may destroy the window during
    // BFFM_INITIALIZED; the check after it then ends the run.
    const HWND window = m_hWnd;
    Notify(BFFM_INITIALIZED, 0);
    if (!IsWindow(window)) return false;
    if (const cadmfc::FolderBrowserHook hook = cadmfc::CurrentFolderBrowserHook()) {
        // A hook replaces the user and the event loop, but its choice must pass the same test.
        return hook(*this) && Acceptable();
    }
    QEventLoop loop;
    m_loop = &loop;
    // Blocks here, with events still being handled, until Finish makes the loop exit.
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
    return m_accepted && Acceptable();
}

}  // namespace

// Returns null when cancelled or when the window cannot be made; otherwise a new item list, which
// the caller must free.
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO info)
{
    if (!info) return nullptr;
    cadmfc::EnsureGuiApplication();
    FolderBrowser browser(*info);
    if (!browser.Open() || !browser.Run()) return nullptr;
    const QString chosen = browser.Chosen();
    if (info->pszDisplayName) {
        const QFileInfo folder(chosen);
        // A root such as "/" has no file name, so its whole path is shown; "/data/jobs" gives
        // "jobs".
        const QString name = folder.fileName().isEmpty() ? chosen : folder.fileName();
        // The caller's buffer must have room for MAX_PATH characters, as no size is passed with
        // the request.
        cadtext::CopyToBuffer(cadmfc::FromQString(name), info->pszDisplayName, MAX_PATH);
    }
    return cadmfc::NewItemIdList(chosen.toStdString());
}
