// CEdit on a one-line or a multi-line Qt editor.
#include "afxctrls.h"

#include "WindowRecord.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "QtText.h"

using cadmfc::WidgetAs;

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(_T("Edit"), _T(""), style, rect, parent, id);
}

// A negative start removes the selection, and a negative or too large end means the end of the
// text. In "hello", 0 and -1 select all five characters, while 7 and 9 are both cut to 5 and only
// place the caret.
void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    if (auto* line = WidgetAs<QLineEdit>(m_hWnd)) {
        const int length = static_cast<int>(line->text().size());
        if (start < 0) {
            line->deselect();
            return;
        }
        const int to = end < 0 || end > length ? length : end;
        const int from = std::min(start, length);
        line->setSelection(from, to - from);
        if (noScroll) return;
        // The caret ends at "to"; QLineEdit scrolls it into view itself.
        line->setCursorPosition(to);
        // Setting the caret position dropped the selection made above, so it is made again.
        if (to != from) line->setSelection(from, to - from);
        return;
    }
    if (auto* area = WidgetAs<QPlainTextEdit>(m_hWnd)) {
        QTextCursor cursor = area->textCursor();
        const int length = static_cast<int>(area->toPlainText().size());
        if (start < 0) {
            cursor.clearSelection();
        } else {
            cursor.setPosition(std::min(start, length));
            // KeepAnchor leaves the anchor at the start position and moves only the caret, which
            // creates the selection.
            cursor.setPosition(end < 0 || end > length ? length : end, QTextCursor::KeepAnchor);
        }
        area->setTextCursor(cursor);
        if (!noScroll) area->ensureCursorVisible();
    }
}

void CEdit::SetSel(DWORD selection, BOOL noScroll)
{
    // The words are read as signed, so that 0xFFFF0000 gives start 0 and end -1, which selects the
    // whole text.
    SetSel(static_cast<short>(LOWORD(selection)), static_cast<short>(HIWORD(selection)), noScroll);
}

void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* line = WidgetAs<QLineEdit>(m_hWnd)) {
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = line->selectionEnd();
        } else {
            // Without a selection both values are the caret position. They stay 0 if the window is
            // not an editor.
            start = end = line->cursorPosition();
        }
    } else if (auto* area = WidgetAs<QPlainTextEdit>(m_hWnd)) {
        const QTextCursor cursor = area->textCursor();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    }
}

DWORD CEdit::GetSel() const
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // The start goes into the low word and the end into the high word, the layout that SetSel
    // takes apart.
    return static_cast<DWORD>(MAKELONG(start, end));
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL)
{
    const QString replacement = cadmfc::ToQString(text);
    if (auto* line = WidgetAs<QLineEdit>(m_hWnd)) {
        // Qt's insert replaces the selected text, or inserts at the caret if nothing is selected.
        line->insert(replacement);
    } else if (auto* area = WidgetAs<QPlainTextEdit>(m_hWnd)) {
        area->insertPlainText(replacement);
    }
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    cadmfc::WindowRecord* record = cadmfc::RecordOf(m_hWnd);
    if (!record) return FALSE;
    if (auto* line = WidgetAs<QLineEdit>(m_hWnd)) line->setReadOnly(readOnly);
    if (auto* area = WidgetAs<QPlainTextEdit>(m_hWnd)) area->setReadOnly(readOnly);
    // The recorded style follows the widget, so that a reader of the style sees the same state.
    record->style = readOnly ? (record->style | ES_READONLY) : (record->style & ~static_cast<DWORD>(ES_READONLY));
    return TRUE;
}

void CEdit::SetLimitText(UINT maximum)
{
    // A limit of 0 stands for 32767 characters, and larger values are capped to fit Qt's int. A
    // multi-line editor gets no limit here.
    if (auto* line = WidgetAs<QLineEdit>(m_hWnd)) line->setMaxLength(maximum == 0 ? 32767 : static_cast<int>(std::min<UINT>(maximum, 0x7FFFFFFF)));
}

UINT CEdit::GetLimitText() const
{
    if (auto* line = WidgetAs<QLineEdit>(m_hWnd)) return static_cast<UINT>(line->maxLength());
    return 0x7FFFFFFE;
}

int CEdit::GetLineCount() const
{
    // This counts paragraphs, not wrapped lines; an empty editor has one.
    if (auto* area = WidgetAs<QPlainTextEdit>(m_hWnd)) return area->document()->blockCount();
    return WidgetAs<QLineEdit>(m_hWnd) ? 1 : 0;
}
