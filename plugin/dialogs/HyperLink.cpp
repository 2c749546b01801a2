/*
 * Makes a static label act as a link. PreSubclassWindow prepares the fonts, size, cursor and tool
 * tip when the control is attached. A mouse move sets m_over and starts a timer, whose ticks
 * notice that the pointer has left and clear it; CtlColor picks the text colour from m_over and
 * m_visited at each repaint. A click goes through OpenURL, whose result sets m_visited and, on
 * failure, becomes a message.
 */
#include "dialogs/HyperLink.h"

#include "module/ModuleStrings.h"

#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <initializer_list>

namespace {

constexpr UINT_PTR kToolId = 1;
// Milliseconds between two checks of whether the pointer is still on the link.
constexpr UINT kHoverPeriod = 100;
constexpr int kUnderlineHover = -1;

struct FailureText {
    int code;
    int text;
};

// Failure codes with a text of their own; FailureMessage gives the others the unknown-error text
// and the number.
const FailureText kFailureTexts[] = {
    {0, IDS_HYPERLINK_OUT_OF_RESOURCES},
    {SE_ERR_FNF, IDS_HYPERLINK_FILE_NOT_FOUND},
    {SE_ERR_PNF, IDS_HYPERLINK_PATH_NOT_FOUND},
    {SE_ERR_ACCESSDENIED, IDS_HYPERLINK_ACCESS_DENIED},
    {SE_ERR_OOM, IDS_HYPERLINK_OUT_OF_MEMORY},
    {ERROR_BAD_FORMAT, IDS_HYPERLINK_BAD_FORMAT},
    {SE_ERR_SHARE, IDS_HYPERLINK_SHARING},
    {SE_ERR_ASSOCINCOMPLETE, IDS_HYPERLINK_ASSOC_INCOMPLETE},
    {SE_ERR_DDETIMEOUT, IDS_HYPERLINK_DDE_TIMEOUT},
    {SE_ERR_DDEFAIL, IDS_HYPERLINK_DDE_FAILED},
    {SE_ERR_DDEBUSY, IDS_HYPERLINK_DDE_BUSY},
    {SE_ERR_NOASSOC, IDS_HYPERLINK_NO_ASSOCIATION},
    {SE_ERR_DLLNOTFOUND, IDS_HYPERLINK_DLL_NOT_FOUND},
};

// The earliest of the texts in the line; npos when none is there.
size_t FindFirstOf(const TString& line, std::initializer_list<TString> texts)
{
    size_t first = TString::npos;
    // npos is the largest size_t, so a text that is missing never wins: npos and 12 give 12.
    for (const TString& text : texts) first = std::min(first, line.find(text));
    return first;
}

// A URL as one word of a command line, whatever it holds.
TString Quoted(const TString& url)
{
    TString word = _T("\"");
    for (TCHAR c : url) {
        // A quote or backslash gets a backslash before it, so a"b becomes "a\"b".
        if (c == _T('"') || c == _T('\\')) word += _T('\\');
        word += c;
    }
    return word + _T("\"");
}

}  // namespace

BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_CONTROL_REFLECT(STN_CLICKED, &CHyperLink::OnClicked)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CHyperLink::CHyperLink() : m_linkColour(RGB(0, 0, 238)), m_visitedColour(RGB(85, 26, 139)), m_hoverColour(RGB(255, 0, 0)) {}

CHyperLink::~CHyperLink()
{
    // Within this destructor the call still reaches the class's own DestroyWindow, which stops the
    // timer before the window goes.
    if (m_hWnd) DestroyWindow();
}

BOOL CHyperLink::DestroyWindow()
{
    KillTimer(m_timerId);
    return CStatic::DestroyWindow();
}

BOOL CHyperLink::PreTranslateMessage(MSG* message)
{
    // The tool tip learns of mouse movement over the link from the messages relayed here.
    m_toolTip.RelayEvent(message);
    return CStatic::PreTranslateMessage(message);
}

void CHyperLink::SetURL(const CString& url)
{
    m_url = url;
    // Without a window the URL is only stored; PreSubclassWindow later finds it non-empty and
    // keeps it.
    if (!::IsWindow(m_hWnd)) return;
    FitToText();
    m_toolTip.UpdateTipText(m_url, this, kToolId);
}

COLORREF CHyperLink::TextColour() const
{
    // Hover wins over visited, and visited over the plain link colour.
    return m_over ? m_hoverColour : m_visited ? m_visitedColour : m_linkColour;
}

void CHyperLink::PreSubclassWindow()
{
    // The label reports clicks from now on.
    ModifyStyle(0, SS_NOTIFY);
    CString text;
    GetWindowText(text);
    // An empty URL takes the label's text and an empty label takes the URL, so giving one is
    // enough.
    if (m_url.IsEmpty()) m_url = text;
    if (text.IsEmpty()) SetWindowText(m_url);

    CFont* font = GetFont();
    if (!font) font = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    if (!font) font = CFont::FromHandle(static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)));
    LOGFONT description{};
    if (font) font->GetLogFont(&description);
    m_normalFont.CreateFontIndirect(&description);
    description.lfUnderline = TRUE;
    m_underlinedFont.CreateFontIndirect(&description);
    // Above 0 the underline is permanent; at -1 the link starts plain and OnMouseMove brings the
    // underline.
    SetFont(m_underline > 0 ? &m_underlinedFont : &m_normalFont, FALSE);

    // Fitted before the client area is read below, since that rectangle becomes the tool tip's
    // active area.
    FitToText();
    // The system's hand: this platform's equivalent of the help program's hand cursor.
    if (!m_cursor) m_cursor = ::LoadCursor(nullptr, IDC_HAND);

    CRect client;
    GetClientRect(&client);
    m_toolTip.Create(this);
    m_toolTip.AddTool(this, m_url, &client, kToolId);
    CStatic::PreSubclassWindow();
}

void CHyperLink::FitToText()
{
    if (!m_fitToText || !::IsWindow(m_hWnd)) return;
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // SetWindowPos places a child in its parent's coordinates, so both rectangles are converted.
    if (CWnd* parent = GetParent()) {
        parent->ScreenToClient(&window);
        parent->ScreenToClient(&client);
    }
    CString text;
    GetWindowText(text);
    CSize extent;
    if (CDC* dc = GetDC()) {
        CFont* before = dc->SelectObject(&m_underlinedFont);
        extent = dc->GetTextExtent(text);
        dc->SelectObject(before);
        ReleaseDC(dc);
    }
    // Adds the border to the text size: text 80, window 104 and client 100 wide give 84.
    extent.cx += window.Width() - client.Width();
    extent.cy += window.Height() - client.Height();
    // Never larger than the template made it, so the link stays clear of its neighbours.
    extent.cx = std::min<LONG>(extent.cx, window.Width());
    extent.cy = std::min<LONG>(extent.cy, window.Height());

    const DWORD style = GetStyle();
    if (style & SS_CENTERIMAGE) {
        window.DeflateRect(0, (window.Height() - extent.cy) / 2);
    } else {
        window.bottom = window.top + extent.cy;
    }
    const DWORD kind = style & SS_TYPEMASK;
    if (kind == SS_CENTER) {
        // DeflateRect takes the amount off both sides: a window 100 wide with an extent of 60
        // loses 20 left and right and stays centred.
        window.DeflateRect((window.Width() - extent.cx) / 2, 0);
    } else if (kind == SS_RIGHT) {
        window.left = window.right - extent.cx;
    } else {
        window.right = window.left + extent.cx;
    }
    SetWindowPos(nullptr, window.left, window.top, window.Width(), window.Height(), SWP_NOZORDER);
}

HBRUSH CHyperLink::CtlColor(CDC* dc, UINT)
{
    if (dc) {
        dc->SetTextColor(TextColour());
        dc->SetBkMode(TRANSPARENT);
    }
    // A null return would leave the colours to the parent. The stock brush paints nothing, so the
    // background stays as OnEraseBkgnd filled it.
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

BOOL CHyperLink::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_cursor) return FALSE;
    ::SetCursor(m_cursor);
    return TRUE;
}

void CHyperLink::OnMouseMove(UINT flags, CPoint point)
{
    // Acts only while m_over is clear. A click clears it too, so the next move comes here again
    // and SetTimer, with the same id, replaces the running timer.
    if (!m_over) {
        m_over = TRUE;
        if (m_underline == kUnderlineHover) SetFont(&m_underlinedFont);
        Invalidate();
        SetTimer(m_timerId, kHoverPeriod);
    }
    CStatic::OnMouseMove(flags, point);
}

void CHyperLink::OnTimer(UINT_PTR id)
{
    if (id != m_timerId) {
        CStatic::OnTimer(id);
        return;
    }
    POINT pointer{0, 0};
    GetCursorPos(&pointer);
    ScreenToClient(&pointer);
    CRect client;
    GetClientRect(&client);
    // Still inside, so the timer runs on and the next tick looks again.
    if (client.PtInRect(pointer)) return;
    m_over = FALSE;
    KillTimer(m_timerId);
    if (m_underline == kUnderlineHover) SetFont(&m_normalFont);
    // A little below the text too, where the underline was.
    client.bottom += 10;
    InvalidateRect(&client);
}

BOOL CHyperLink::OnEraseBkgnd(CDC* dc)
{
    if (!dc) return FALSE;
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CHyperLink::OnClicked()
{
    m_over = FALSE;
    const int result = OpenURL(m_url, SW_SHOW);
    // Results up to HINSTANCE_ERROR, 32, are failures; one of them also clears an earlier visited
    // mark.
    m_visited = result > HINSTANCE_ERROR ? TRUE : FALSE;
    if (m_visited) {
        Invalidate();
        return;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    ReportError(result);
}

int CHyperLink::OpenURL(LPCTSTR url, int showCommand)
{
    const int shell = static_cast<int>(reinterpret_cast<intptr_t>(ShellExecute(nullptr, _T("open"), url, nullptr, nullptr, showCommand)));
    if (shell > HINSTANCE_ERROR) return shell;
    TCHAR command[1024] = {0};
    // With no browser command the shell's own failure code is the answer; once a browser is
    // started, WinExec's result replaces it.
    if (!GetDefaultWebBrowserCommand(command, 1024)) return shell;
    TString line = CutAtPlaceholder(command);
    // The URL as one word, so that nothing in it can split it into two.
    line += _T(" ");
    line += Quoted(url ? url : _T(""));
    return static_cast<int>(WinExec(cadtext::ToUtf8(line).c_str(), static_cast<UINT>(showCommand)));
}

TString CHyperLink::CutAtPlaceholder(const TString& commandLine)
{
    // Quoted forms go first, as a bare match would leave the opening quote behind: app "%1" has to
    // become app and a space, not app ".
    size_t at = FindFirstOf(commandLine, {_T("\"%1\""), _T("\"%u\""), _T("\"%U\""), _T("\"%f\""), _T("\"%F\"")});
    if (at == TString::npos) at = FindFirstOf(commandLine, {_T("%1"), _T("%u"), _T("%U"), _T("%f"), _T("%F")});
    return at == TString::npos ? commandLine : commandLine.substr(0, at);
}

TString CHyperLink::FailureMessage(int code)
{
    TString message = ModuleString(IDS_HYPERLINK_FAILED);
    for (const FailureText& failure : kFailureTexts) {
        if (failure.code == code) return message + ModuleString(failure.text);
    }
    CString unknown;
    unknown.Format(ModuleString(IDS_HYPERLINK_UNKNOWN).c_str(), code);
    return message + TString(unknown.GetString());
}

void CHyperLink::ReportError(int code)
{
    AfxMessageBox(FailureMessage(code).c_str(), MB_ICONEXCLAMATION | MB_OK);
}
