/*
 * Builds a dialog window from a resource template and runs it, modal or modeless. DoModal and
 * Create both use CreateFromTemplate, which makes the Qt frame, registers it, creates the controls
 * and delivers WM_INITDIALOG. The OK and Cancel commands lead to EndDialog, which stores the
 * result and then stops the modal loop or hides a modeless dialog. Message handlers may end or
 * destroy the dialog while it is still being set up, so m_endRequested is tested before each modal
 * stage and the window's record is looked up again by its handle.
 */
#include "afxdialog.h"

#include "ControlFactory.h"
#include "DialogUnits.h"
#include "QtText.h"
#include "TestHooks.h"
#include "WindowCreation.h"
#include "WindowEvents.h"
#include "WindowRecord.h"
#include "WindowText.h"
#include "afxresource.h"

#include <QEventLoop>
#include <QFrame>
#include <QPushButton>
#include <QtGlobal>

#include "standin_os.h"

using cadmfc::RecordOf;
using cadmfc::WindowKind;
using cadmfc::WindowRecord;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    // While this object is still a dialog: its WM_DESTROY handlers see a whole object.
    if (m_hWnd) DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(UINT templateId, CWnd* parent, bool modal)
{
    // One object holds one window at a time; a second creation is refused while the first lives.
    if (m_hWnd) return FALSE;
    cadmfc::EnsureGuiApplication();
    const HINSTANCE module = AfxGetResourceHandle();
    const AFX_RC_DIALOG* dialog = cadmfc::FindDialogTemplate(module, templateId);
    if (!dialog) {
        qWarning("dialog template %u is not in the current resource module", templateId);
        return FALSE;
    }
    m_templateId = templateId;
    m_pParentWnd = parent;
    const bool child = (dialog->style & WS_CHILD) != 0;
    // Without a parent, a popup dialog falls back to the main window as its owner. A child dialog
    // does not, and fails below.
    CWnd* owner = parent ? parent : child ? nullptr : AfxGetMainWnd();
    const HWND parentHandle = owner ? owner->m_hWnd : nullptr;
    WindowRecord* parentRecord = RecordOf(parentHandle);
    if (child && (!parentRecord || !parentRecord->widget)) {
        qWarning("dialog template %u is a child window and needs a parent window", templateId);
        return FALSE;
    }

    QWidget* parentWidget = child ? parentRecord->widget.data() : cadmfc::OwnerWidgetFor(owner);
    auto* frame = new QFrame(parentWidget, child ? Qt::Widget : Qt::Dialog);
    if (!child) {
        // WS_CAPTION is two bits, one of them WS_BORDER: a caption needs both.
        if ((dialog->style & WS_CAPTION) != WS_CAPTION) {
            frame->setWindowFlag(Qt::FramelessWindowHint);
        } else if (!(dialog->style & WS_SYSMENU)) {
            // A caption without a system menu keeps its title bar but gets no close box.
            frame->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        }
    }
    // A thin border without a caption is the window's own line.
    if ((dialog->style & WS_BORDER) && (dialog->style & WS_CAPTION) != WS_CAPTION) frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setAutoFillBackground(true);
    const QFont font = cadmfc::DialogFont(*dialog);
    frame->setFont(font);
    const cadmfc::BaseUnits units = cadmfc::MeasureBaseUnits(font);

    // The frame is registered before the controls are made, because each control is created
    // against this window's handle.
    WindowRecord& record = cadmfc::WindowRegistry::Instance().Add(WindowKind::Dialog, frame, frame, this, parentHandle);
    record.style = dialog->style;
    record.exStyle = dialog->exStyle;
    record.resourceModule = module;
    record.baseUnitX = units.x;
    record.baseUnitY = units.y;
    cadmfc::ApplyText(record, cadtext::FromUtf8(dialog->caption ? dialog->caption : ""));
    const HWND handle = record.handle;
    // Template sizes are in dialog units, a quarter of the base width and an eighth of the base
    // height. With base units of 8 by 16 pixels, a 50 by 14 control becomes 100 by 28 pixels.
    const auto px = [&](int x) { return cadmfc::DialogUnitsToPixels(x, units.x, 4); };
    const auto py = [&](int y) { return cadmfc::DialogUnitsToPixels(y, units.y, 8); };
    frame->resize(px(dialog->cx), py(dialog->cy));
    // A child's position is relative to its parent and can be set at once; a popup is placed at
    // the end, after WM_INITDIALOG.
    if (child) frame->move(px(dialog->x), py(dialog->y));
    cadmfc::WindowEvents::Watch(frame);

    for (size_t i = 0; i < dialog->itemCount; ++i) {
        const AFX_RC_DLGITEM& item = dialog->items[i];
        cadmfc::ControlDescription description;
        description.className = QString::fromUtf8(item.className);
        description.text = cadtext::FromUtf8(item.text ? item.text : "");
        description.textOrdinal = item.textOrdinal;
        description.id = item.id;
        description.style = item.style;
        description.exStyle = item.exStyle;
        description.rect = QRect(px(item.x), py(item.y), px(item.cx), py(item.cy));
        description.module = module;
        if (!cadmfc::CreateControl(description, handle, nullptr)) {
            qWarning("dialog template %u: control %d has the unknown class \"%s\"", templateId, item.id, item.className);
            // One control that cannot be created fails the whole dialog, and the part already
            // built is destroyed.
            DestroyWindow();
            return FALSE;
        }
    }
    if (modal) frame->setWindowModality(Qt::ApplicationModal);

    // The platform's dialog manager: WM_INITDIALOG, then the focus to the first tab stop unless
    // the dialog set it itself (and answered FALSE).
    const LRESULT setFocus = cadmfc::Deliver(handle, WM_INITDIALOG, 0, 0);
    // The WM_INITDIALOG handler may have destroyed the window. The frame must not be touched after
    // that.
    if (!RecordOf(handle)) return FALSE;
    if (setFocus) {
        if (CWnd* first = GetNextDlgTabItem(nullptr)) first->SetFocus();
    }
    if (!child) {
        // A template position of 0, 0 counts as no position, so the dialog is centred just as with
        // DS_CENTER.
        if ((dialog->x == 0 && dialog->y == 0) || (dialog->style & DS_CENTER)) {
            CenterWindow();
        } else if (QWidget* ownerWidget = parentWidget) {
            // The template position is measured from the owner's client corner and mapped to the
            // screen. Without an owner widget the frame is not moved here.
            frame->move(ownerWidget->mapToGlobal(QPoint(px(dialog->x), py(dialog->y))));
        }
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    // Both fields are reset so that the same object can run again without seeing the end or result
    // of its last run.
    m_endRequested = false;
    m_modalResult = -1;
    // This test comes before a window is made: with nobody to answer and no hook, the loop could
    // wait for ever.
    if (cadmfc::NobodyToAnswer() && !cadmfc::CurrentModalLoopHook()) return -1;
    // Set before creation, so that an EndDialog called while the dialog initialises only stores
    // its result. The steps below are then skipped and the window is never shown.
    m_inModal = true;
    const bool created = CreateFromTemplate(m_templateId, m_pParentWnd, true);
    if (!created) {
        m_inModal = false;
        return -1;
    }
    const HWND handle = m_hWnd;
    if (!m_endRequested) {
        if (WindowRecord* record = RecordOf(handle)) {
            record->outer->show();
            record->outer->activateWindow();
        }
    }
    if (!m_endRequested) {
        // The hook runs with the dialog created and shown. If it ends the dialog, the event loop
        // is not entered.
        if (const cadmfc::ModalLoopHook hook = cadmfc::CurrentModalLoopHook()) hook(*this);
    }
    if (!m_endRequested) {
        if (WindowRecord* record = RecordOf(handle)) {
            QEventLoop loop;
            m_loop = &loop;
            record->modalLoop = &loop;
            loop.exec(QEventLoop::DialogExec);
            m_loop = nullptr;
            // The loop is a local object, so its address must not stay in the record. The record
            // is fetched again because the window may have been destroyed while the loop ran.
            if (WindowRecord* still = RecordOf(handle)) still->modalLoop = nullptr;
        }
    }
    // A dialog destroyed without EndDialog ends with -1.
    const INT_PTR result = m_endRequested ? m_modalResult : -1;
    m_inModal = false;
    // EndDialog leaves the window alive, so it is destroyed here. The result was copied first, and
    // a handler running during destruction cannot change it.
    if (RecordOf(handle)) DestroyWindow();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_endRequested = false;
    if (!CreateFromTemplate(templateId, parent, false)) return FALSE;
    // A modeless dialog appears only if its template has WS_VISIBLE; DoModal shows the window
    // regardless of that style.
    if (WindowRecord* record = RecordOf(m_hWnd); record && (record->style & WS_VISIBLE)) record->outer->show();
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_modalResult = result;
    m_endRequested = true;
    if (m_loop) {
        // The loop is only told to stop; DoModal destroys the window once the loop has returned.
        m_loop->exit(result);
        return;
    }
    // A modeless dialog is only hidden; DestroyWindow ends it.
    if (!m_inModal) {
        if (WindowRecord* record = RecordOf(m_hWnd); record && record->outer) record->outer->hide();
    }
}

BOOL CDialog::OnInitDialog()
{
    // Copies the members into the controls. The TRUE below makes CreateFromTemplate give the focus
    // to the first tab stop; an override that sets the focus itself answers FALSE.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When the data exchange fails, the dialog stays open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::MapDialogRect(LPRECT rect) const
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!rect || !record) return;
    // Uses the base units measured at creation, so the result agrees with the layout of the
    // template's controls.
    rect->left = cadmfc::DialogUnitsToPixels(rect->left, record->baseUnitX, 4);
    rect->right = cadmfc::DialogUnitsToPixels(rect->right, record->baseUnitX, 4);
    rect->top = cadmfc::DialogUnitsToPixels(rect->top, record->baseUnitY, 8);
    rect->bottom = cadmfc::DialogUnitsToPixels(rect->bottom, record->baseUnitY, 8);
}

DWORD CDialog::GetDefID() const
{
    WindowRecord* record = RecordOf(m_hWnd);
    // The low word carries the id and the high word the DC_HASDEFID mark. Without a window the
    // answer is 0.
    return record ? static_cast<DWORD>(MAKELONG(record->defaultId, DC_HASDEFID)) : 0;
}

void CDialog::SetDefID(UINT id)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return;
    for (HWND child : record->children) {
        WindowRecord* control = RecordOf(child);
        if (auto* button = control ? qobject_cast<QPushButton*>(control->widget.data()) : nullptr) {
            // Every push button is visited, so the former default loses its state in the same
            // pass.
            button->setDefault(control->id == static_cast<int>(id));
        }
    }
    record->defaultId = static_cast<int>(id);
}

void CDialog::NextDlgCtrl() const
{
    if (CWnd* next = GetNextDlgTabItem(GetFocus(), FALSE)) next->SetFocus();
}

void CDialog::PrevDlgCtrl() const
{
    if (CWnd* previous = GetNextDlgTabItem(GetFocus(), TRUE)) previous->SetFocus();
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control) control->SetFocus();
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_CLOSE: {
        // The close box cancels, as the platform's dialog manager has it.
        CWnd* cancel = GetDlgItem(IDCANCEL);
        // Sent as a command, so closing takes the same path as the Cancel button. It works without
        // such a button too; the control handle is then null.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
        return 0;
    }
    case DM_GETDEFID:
        return static_cast<LRESULT>(GetDefID());
    case DM_SETDEFID:
        SetDefID(static_cast<UINT>(wParam));
        return TRUE;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
