/*
 * Moves values between a dialog's controls and variables, in the direction m_bSaveAndValidate
 * gives: true reads the controls, false fills them. Each transfer first calls PrepareCtrl, which
 * finds the control and remembers it in m_lastControl. A later Fail uses that handle to return the
 * focus, so PrepareCtrl has to come before any check of the value.
 */
#include "afxdd_.h"

#include "afxctrls.h"

#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <type_traits>

HWND CDataExchange::PrepareCtrl(int id)
{
    CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!control) {
        qWarning("data exchange: the dialog has no control %d", id);
        Fail();
        return nullptr;
    }
    m_lastControl = control->m_hWnd;
    return m_lastControl;
}

void CDataExchange::Fail()
{
    m_failed = true;
    // The user is put back at the control whose value did not go through.
    if (CWnd* control = CWnd::FromHandle(m_lastControl)) control->SetFocus();
}

void DDX_Text(CDataExchange* exchange, int id, CString& value)
{
    const HWND control = exchange->PrepareCtrl(id);
    CWnd* window = CWnd::FromHandle(control);
    // No message is needed here, as PrepareCtrl has already warned and marked the exchange failed.
    if (!window) return;
    if (exchange->m_bSaveAndValidate) {
        window->GetWindowText(value);
    } else {
        window->SetWindowText(value);
    }
}

void DDX_Text(CDataExchange* exchange, int id, int& value)
{
    const HWND control = exchange->PrepareCtrl(id);
    CWnd* window = CWnd::FromHandle(control);
    if (!window) return;
    if (!exchange->m_bSaveAndValidate) {
        CString text;
        text.Format(_T("%d"), value);
        window->SetWindowText(text);
        return;
    }
    CString text;
    window->GetWindowText(text);
    text.Trim();
    // The whole text must be one number in range; anything else is refused, not half read.
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i) {
        const auto c = static_cast<std::make_unsigned_t<TCHAR>>(text[i]);
        // Characters outside ASCII become a question mark, which stops strtol and so gets the text
        // refused.
        narrow += c < 128 ? static_cast<char>(c) : '?';
    }
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(narrow.c_str(), &end, 10);
    // Text such as 12a leaves end at the a, and empty text needs its own test because end is then
    // already at the terminator. Where long is wider than int, 3000000000 parses without ERANGE
    // and only the INT_MAX test catches it. The variable keeps its old value on refusal.
    if (narrow.empty() || *end != 0 || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        AfxMessageBox(_T("Please enter an integer."), MB_OK | MB_ICONEXCLAMATION);
        exchange->Fail();
        return;
    }
    value = static_cast<int>(number);
}

void DDX_Check(CDataExchange* exchange, int id, int& value)
{
    const HWND control = exchange->PrepareCtrl(id);
    CWnd* window = CWnd::FromHandle(control);
    if (!window) return;
    if (exchange->m_bSaveAndValidate) {
        value = static_cast<int>(window->SendMessage(BM_GETCHECK));
    } else {
        window->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value));
    }
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    // Bound once, on the first exchange; later exchanges find it bound.
    if (control.m_hWnd) return;
    const HWND window = exchange->PrepareCtrl(id);
    if (!window) return;
    if (!control.SubclassWindow(window)) {
        qWarning("data exchange: control %d is bound to another object already", id);
        exchange->Fail();
    }
}
