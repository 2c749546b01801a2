// The open-file and save-file dialogs: a request record in, the chosen path out. The test hook
// picks the file instead of a user; either way the answer goes through the same checks (default
// extension, existence, room in the caller's buffer).
#include "commdlg.h"

#include "QtText.h"
#include "TestHooks.h"
#include "standin_os.h"
#include "afxdlgs.h"
#include "afxqt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// One value shared by all dialogs: each RunFileDialog resets it, and CommDlgExtendedError reads it
// afterwards.
DWORD& LastError()
{
    static DWORD error = 0;
    return error;
}

// "Shown\0patterns\0...\0\0" into pairs.
std::vector<std::pair<CString, CString>> FiltersOf(LPCTSTR filter)
{
    std::vector<std::pair<CString, CString>> filters;
    // An empty text ends the list, so "Text\0*.txt\0\0" gives one pair. A shown text with no
    // patterns after it is dropped.
    for (const TCHAR* p = filter; p && *p;) {
        const CString shown(p);
        p += shown.GetLength() + 1;
        if (!*p) break;
        const CString patterns(p);
        p += patterns.GetLength() + 1;
        filters.emplace_back(shown, patterns);
    }
    return filters;
}

// Turns a pair into Qt's "shown (patterns)" form, with spaces between patterns instead of
// semicolons: "Text" with "*.txt;*.log" becomes "Text (*.txt *.log)", while "Text (*.txt)" with
// "*.txt" stays as it is.
QString QtFilter(const std::pair<CString, CString>& filter)
{
    QString patterns = cadmfc::ToQString(filter.second.GetString());
    patterns.replace(u';', u' ');
    const QString shown = cadmfc::ToQString(filter.first.GetString());
    // Qt takes the patterns from the last parentheses; the shown text may hold them already.
    if (shown.endsWith(QStringLiteral("(") + patterns + QStringLiteral(")"))) return shown;
    return shown + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

bool AskUser(const cadmfc::FileDialogRequest& request, CString& path)
{
    cadmfc::EnsureGuiApplication();
    QFileDialog dialog(cadmfc::WidgetOf(request.owner) ? cadmfc::WidgetOf(request.owner)->window() : QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open request that demands an existing file restricts the choice; otherwise the user
    // may type the name of a file that is yet to be made.
    dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.title.IsEmpty()) dialog.setWindowTitle(cadmfc::ToQString(request.title.GetString()));
    if (!request.initialFolder.IsEmpty()) dialog.setDirectory(cadmfc::ToQString(request.initialFolder.GetString()));
    if (!request.initialName.IsEmpty()) dialog.selectFile(cadmfc::ToQString(request.initialName.GetString()));
    QStringList filters;
    for (const auto& filter : request.filters) filters << QtFilter(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.defaultExtension.IsEmpty()) dialog.setDefaultSuffix(cadmfc::ToQString(request.defaultExtension.GetString()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = CString(cadmfc::FromQString(dialog.selectedFiles().front()));
    return true;
}

// Copies the request into a FileDialogRequest, gets a path from the hook or the user, then
// completes and checks it. The caller's buffers and offsets are written only after every check has
// passed, so a failed or cancelled call leaves them as they were.
BOOL RunFileDialog(LPOPENFILENAME request, bool open)
{
    LastError() = 0;
    if (!request || !request->lpstrFile || request->nMaxFile == 0) {
        LastError() = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    cadmfc::FileDialogRequest ask;
    ask.owner = request->hwndOwner;
    ask.open = open;
    ask.title = request->lpstrTitle ? CString(request->lpstrTitle) : CString();
    ask.initialFolder = request->lpstrInitialDir ? CString(request->lpstrInitialDir) : CString();
    // The file buffer serves both ways: it must hold a terminated text on entry, possibly empty,
    // which is the proposed name, and it receives the chosen path at the end.
    ask.initialName = CString(request->lpstrFile);
    ask.filters = FiltersOf(request->lpstrFilter);
    ask.defaultExtension = request->lpstrDefExt ? CString(request->lpstrDefExt) : CString();
    ask.flags = request->Flags;

    CString path;
    const cadmfc::FileDialogHook hook = cadmfc::CurrentFileDialogHook();
    // A cancel returns FALSE with the error still 0, which lets the caller tell it from a failed
    // call.
    if (!(hook ? hook(ask, path) : AskUser(ask, path)) || path.IsEmpty()) return FALSE;

    // A name typed without an extension gets the default one.
    const int slash = path.ReverseFind(PATH_SEPARATOR);
    // The search for a dot starts after the last separator, so a dot in a folder name does not
    // count: "/a.b/plan" with "txt" becomes "/a.b/plan.txt". Without a separator, slash is -1 and
    // the search starts at 0.
    if (!ask.defaultExtension.IsEmpty() && path.Find('.', slash + 1) < 0) path += CString(_T(".")) + ask.defaultExtension;
    const QFileInfo info(cadmfc::ToQString(path.GetString()));
    // The checks run on the path with its default extension added, since that is the path the
    // caller will get.
    if ((request->Flags & OFN_FILEMUSTEXIST) && !info.isFile()) return FALSE;
    if ((request->Flags & OFN_PATHMUSTEXIST) && !info.dir().exists()) return FALSE;

    // Equality is too long as well, because the terminator needs a place: a buffer of 1024 takes
    // at most 1023 characters.
    if (static_cast<DWORD>(path.GetLength()) >= request->nMaxFile) {
        LastError() = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    cadtext::CopyToBuffer(path.str(), request->lpstrFile, request->nMaxFile);
    const int nameAt = path.ReverseFind(PATH_SEPARATOR) + 1;
    const int dot = path.ReverseFind('.');
    request->nFileOffset = static_cast<WORD>(nameAt);
    // For "/work/plan.txt" the name starts at 6 and the extension at 11. A dot before nameAt
    // belongs to a folder; a name without a dot gets the path's length, the index of the
    // terminator.
    request->nFileExtension = static_cast<WORD>(dot >= nameAt ? dot + 1 : path.GetLength());
    if (request->lpstrFileTitle && request->nMaxFileTitle > 0) {
        cadtext::CopyToBuffer(path.Mid(nameAt).str(), request->lpstrFileTitle, request->nMaxFileTitle);
    }
    return TRUE;
}

}  // namespace

BOOL GetOpenFileName(LPOPENFILENAME request)
{
    return RunFileDialog(request, true);
}

BOOL GetSaveFileName(LPOPENFILENAME request)
{
    return RunFileDialog(request, false);
}

DWORD CommDlgExtendedError()
{
    return LastError();
}

// ---- CFileDialog -----------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent)
    : m_open(openFileDialog), m_file(1024, 0), m_title(1024, 0), m_defaultExtension(defaultExtension)
{
    // "Shown|*.ext||" becomes the request's list of terminated texts.
    for (const TCHAR* p = filter; p && *p; ++p) m_filter.push_back(*p == '|' ? TCHAR(0) : *p);
    // Two terminators are added whatever the filter's ending, so a filter text lacking its closing
    // bars still ends the list properly.
    m_filter.push_back(0);
    m_filter.push_back(0);
    if (fileName) cadtext::CopyToBuffer(std::basic_string<TCHAR>(fileName), m_file.data(), m_file.size());
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    // From here on the request points into this object's own buffers; resizing m_filter, m_file or
    // m_title, or changing m_defaultExtension, would leave it with stale pointers.
    m_ofn.lpstrFilter = filter ? m_filter.data() : nullptr;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    m_ofn.lpstrFileTitle = m_title.data();
    m_ofn.nMaxFileTitle = static_cast<DWORD>(m_title.size());
    m_ofn.Flags = flags;
    m_ofn.lpstrDefExt = m_defaultExtension.IsEmpty() ? nullptr : m_defaultExtension.GetString();
}

INT_PTR CFileDialog::DoModal()
{
    // IDCANCEL covers both a cancel and a failure; CommDlgExtendedError tells them apart.
    return (m_open ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn)) ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    // Reads the request's buffer, so before DoModal, or after one that did not succeed, this is
    // the initial name.
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    // Without a separator ReverseFind gives -1, and the whole path is the name.
    return path.Mid(path.ReverseFind(PATH_SEPARATOR) + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // Only the last dot counts: "plan.v2.txt" has the extension "txt" and the title "plan.v2".
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
