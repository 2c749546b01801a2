// Modal loops: timers tick inside them, also while a second modal dialog runs on top; message
// boxes are answered by the hook; missing templates and strings give a status, not a crash.
#include "MfcTestSupport.h"
#include "standin_os.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

// The about box, ending itself after a number of ticks of its own timer.
class CTickingDialog : public CDialog {
public:
    explicit CTickingDialog(UINT id, int ticksToEnd, CWnd* parent = nullptr) : CDialog(id, parent), m_ticksToEnd(ticksToEnd) {}
    int ticks = 0;
    std::vector<INT_PTR> innerResults;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetTimer(1, 10);
        return TRUE;
    }

private:
    afx_msg void OnTimer(UINT_PTR)
    {
        if (++ticks == m_ticksToEnd) EndDialog(100 + ticks);
    }
    // A second modal dialog from a button, as the main dialog opens its settings.
    void OnOpenInner()
    {
        CTickingDialog inner(IDD_DLGSHOW, 3, this);
        innerResults.push_back(inner.DoModal());
        m_ticksAfterInner = ticks;
    }

    int m_ticksToEnd;
    int m_ticksAfterInner = 0;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTickingDialog, CDialog)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_BTN_OPTIONS, &CTickingDialog::OnOpenInner)
END_MESSAGE_MAP()

TEST(ModalLoopTest, TimersTickInTheModalLoopUntilTheDialogEndsItself)
{
    HookScope hooks;
    CTickingDialog dialog(IDD_DLGABOUT, 4);
    // No hook: the loop runs by itself, and only the dialog's own timer can end it.
    EXPECT_EQ(dialog.DoModal(), 104);
    EXPECT_EQ(dialog.ticks, 4);
}

TEST(ModalLoopTest, OuterTimersTickWhileANestedModalDialogRuns)
{
    HookScope hooks;
    std::vector<UINT> opened;
    CTickingDialog outer(IDD_DLGCMP, 1000);
    int outerTicksWhenInnerOpened = -1;
    int outerTicksWhenInnerEnded = -1;
    cadmfc::SetModalLoopHook([&](CDialog& dialog) {
        opened.push_back(dialog.TemplateId());
        if (dialog.TemplateId() == IDD_DLGCMP) {
            QTest::mouseClick(ControlWidget(dialog, IDC_BTN_OPTIONS), Qt::LeftButton);
            outerTicksWhenInnerEnded = outer.ticks;
            dialog.EndDialog(IDCANCEL);
        } else {
            outerTicksWhenInnerOpened = outer.ticks;
        }
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(opened, (std::vector<UINT>{IDD_DLGCMP, IDD_DLGSHOW}));
    EXPECT_EQ(outer.innerResults, (std::vector<INT_PTR>{103}));
    EXPECT_GT(outerTicksWhenInnerEnded, outerTicksWhenInnerOpened) << "the outer dialog's timer ticked during the inner loop";
}

TEST(ModalLoopTest, DialogDestroyedInItsLoopEndsWithMinusOne)
{
    HookScope hooks;
    cadmfc::SetModalLoopHook([](CDialog& running) { running.PostMessage(WM_CLOSE + WM_USER); });
    class CGoneDialog : public CDialog {
    public:
        CGoneDialog() : CDialog(IDD_DLGSHOW) {}

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_CLOSE + WM_USER) {
                DestroyWindow();
                return 0;
            }
            return CDialog::WindowProc(message, wParam, lParam);
        }
    } gone;
    EXPECT_EQ(gone.DoModal(), -1);
    EXPECT_EQ(gone.m_hWnd, nullptr);
}

TEST(ModalLoopTest, MissingTemplateGivesMinusOneAndShowsNothing)
{
    HookScope hooks;
    bool hookCalled = false;
    cadmfc::SetModalLoopHook([&](CDialog&) { hookCalled = true; });
    CDialog missing(4321);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create(4321));
    EXPECT_EQ(missing.m_hWnd, nullptr);
    // The result list is a child dialog: without a parent it cannot be built either.
    CDialog orphan(IDD_DLGRESULT);
    EXPECT_EQ(orphan.DoModal(), -1);
    EXPECT_FALSE(hookCalled);
}

struct BoxCase {
    UINT type;
    int answer;     // what the hook answers
    int expected;   // what the caller gets
};

TEST(ModalLoopTest, MessageBoxesAreAnsweredByTheHook)
{
    HookScope hooks;
    const BoxCase cases[] = {
        {MB_OK, IDOK, IDOK},
        {MB_OK | MB_ICONINFORMATION, IDOK, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, IDCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES, IDYES},
        {MB_YESNO | MB_ICONQUESTION, IDNO, IDNO},
        {MB_YESNO | MB_ICONERROR, IDOK, 0},  // not one of the box's buttons: the box fails
        {MB_OK, IDCANCEL, 0},
    };
    for (const BoxCase& box : cases) {
        SCOPED_TRACE("type " + std::to_string(box.type) + " answered " + std::to_string(box.answer));
        cadmfc::MessageBoxRequest seen;
        cadmfc::SetMessageBoxHook([&](const cadmfc::MessageBoxRequest& request) {
            seen = request;
            return box.answer;
        });
        EXPECT_EQ(AfxMessageBox(_T("Save result file failed."), box.type), box.expected);
        EXPECT_EQ(seen.text, _T("Save result file failed."));
        EXPECT_EQ(seen.type, box.type);
        EXPECT_FALSE(seen.caption.IsEmpty()) << "captioned with the application's name";
    }

    cadmfc::MessageBoxRequest seen;
    cadmfc::SetMessageBoxHook([&](const cadmfc::MessageBoxRequest& request) {
        seen = request;
        return IDOK;
    });
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), _T("owner"), WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(window.MessageBox(_T("text"), _T("Title")), IDOK);
    EXPECT_EQ(seen.owner, window.m_hWnd);
    EXPECT_EQ(seen.caption, _T("Title"));
    EXPECT_EQ(::MessageBox(nullptr, _T("text"), nullptr, MB_OK), IDOK);
    EXPECT_EQ(seen.caption, _T("Error")) << "the platform's caption when none is given";
    // A string-table entry of the current module, and one that is missing.
    EXPECT_EQ(AfxMessageBox(IDS_SELECT_ONE_ENTITY), IDOK);
    EXPECT_EQ(seen.text, _T("Pleaset select one entity at least."));
    seen = {};
    EXPECT_EQ(AfxMessageBox(9999), 0);
    EXPECT_TRUE(seen.text.IsEmpty()) << "no box for a missing text";
}

TEST(ModalLoopTest, MessageBoxFromAModalDialogIsOwnedByIt)
{
    HookScope hooks;
    HWND owner = nullptr;
    cadmfc::SetMessageBoxHook([&](const cadmfc::MessageBoxRequest& request) {
        owner = request.owner;
        return IDYES;
    });
    int answer = 0;
    CDialog dialog(IDD_DLGSHOW);
    cadmfc::SetModalLoopHook([&](CDialog& running) {
        answer = running.MessageBox(_T("Replace?"), _T("Question"), MB_YESNO);
        running.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(answer, IDYES);
    EXPECT_NE(owner, nullptr);
}

}  // namespace
