// Message boxes: answered by the test hook when one is set, else shown as a Qt message box in a
// nested loop (timers tick in it).
#include "afxwnd.h"

#include "QtText.h"
#include "TestHooks.h"
#include "WindowRecord.h"
#include "afxqt.h"
#include "afxresource.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <vector>

#include "standin_os.h"

namespace {

struct BoxButton {
    QMessageBox::StandardButton qt;
    int answer;
};

std::vector<BoxButton> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Centred over its owner, as the platform puts a box. Qt places a dialog before it is shown, when
// a message box does not yet have the size its text gives it; placed again once it has, before it
// reaches the screen.
class OwnerCentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (QWidget* owner = parentWidget()) move(owner->window()->frameGeometry().center() - rect().center());
    }
};

// The platform's owner when none is given: the active window of the application.
QWidget* OwnerWidget(HWND owner)
{
    if (QWidget* widget = cadmfc::WidgetOf(owner)) return widget->window();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (CWnd* main = AfxGetMainWnd()) {
        if (QWidget* widget = cadmfc::WidgetOf(main->m_hWnd)) return widget->window();
    }
    return QApplication::activeWindow();
}

int ShowBox(HWND owner, const std::basic_string<TCHAR>& text, const std::basic_string<TCHAR>& caption, UINT type)
{
    const std::vector<BoxButton> buttons = ButtonsOf(type);
    if (const cadmfc::MessageBoxHook hook = cadmfc::CurrentMessageBoxHook()) {
        cadmfc::MessageBoxRequest request;
        request.owner = owner;
        request.text = CString(text);
        request.caption = CString(caption);
        request.type = type;
        const int answer = hook(request);
        for (const BoxButton& button : buttons) {
            if (button.answer == answer) return answer;
        }
        qWarning("message box hook answered %d, which is none of the box's buttons", answer);
        return 0;
    }
    const size_t defaultIndex = (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
    if (cadmfc::NobodyToAnswer()) {
        std::fprintf(stderr, "%s: %s\n", cadtext::ToUtf8(caption).c_str(), cadtext::ToUtf8(text).c_str());
        return defaultIndex < buttons.size() ? buttons[defaultIndex].answer : IDOK;
    }
    cadmfc::EnsureGuiApplication();
    OwnerCentredBox box(IconOf(type), cadmfc::ToQString(caption), cadmfc::ToQString(text), QMessageBox::NoButton, OwnerWidget(owner));
    // Plain buttons, as the platform's boxes have; Qt's style would put an icon on each.
    for (const BoxButton& button : buttons) {
        if (QPushButton* added = box.addButton(button.qt)) added->setIcon(QIcon());
    }
    if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].qt);
    // Esc answers Cancel where the box has one, else (a lone OK) OK; a Yes/No box cannot be escaped.
    for (const BoxButton& button : buttons) {
        if (button.answer == IDCANCEL || (buttons.size() == 1 && button.answer == IDOK)) box.setEscapeButton(button.qt);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const BoxButton& button : buttons) {
        if (clicked && box.standardButton(clicked) == button.qt) return button.answer;
    }
    return (type & MB_TYPEMASK) == MB_YESNO ? 0 : ((type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL);
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    return ShowBox(owner, cadtext::FromUtf8(text ? text : ""), cadtext::FromUtf8(caption ? caption : "Error"), type);
}

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
#ifdef CAD_UNICODE
    return ShowBox(owner, text ? text : L"", caption ? caption : L"Error", type);
#else
    return ShowBox(owner, cadtext::Utf8FromWide(text ? text : L""), cadtext::Utf8FromWide(caption ? caption : L"Error"), type);
#endif
}

BOOL MessageBeep(UINT)
{
    if (QApplication::instance()) QApplication::beep();
    return TRUE;
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    CWnd* main = AfxGetMainWnd();
    return ::MessageBox(main ? main->m_hWnd : nullptr, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT textId, UINT type, UINT)
{
    std::basic_string<TCHAR> text;
    if (!cadmfc::FindString(AfxGetResourceHandle(), textId, text)) {
        qWarning("message box text %u is not in the current resource module", textId);
        return 0;
    }
    return AfxMessageBox(text.c_str(), type);
}
