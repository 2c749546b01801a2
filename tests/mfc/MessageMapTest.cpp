// Dialogs of the plug-in's templates driven as a user would, headless: clicks, typing, check
// boxes, list rows, keys and timer ticks reach the handlers through the message maps; data
// exchange moves the values; owner-drawn buttons draw and hear their own clicks.
#include "MfcTestSupport.h"
#include "standin_os.h"
#include "afxcmn.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace {

// Gives the texts of either character width a form that compares with plain narrow literals.
std::string Narrow(const CString& text) { return cadtext::ToUtf8(text.GetString()); }

// ---- The main dialog's template: buttons, edits, check boxes, a timer, data exchange --------

class CPathsDialog : public CDialog {
public:
    CPathsDialog() : CDialog(IDD_DLGCMP) {}

    // These two members are bound to their controls and act on them directly while the dialog is
    // open; the two below are plain values, copied in and out by data exchange.
    CButton m_autoDelete;
    CEdit m_path1;
    CString m_path2;
    int m_compareFolders = 0;

    int browseClicks = 0;
    // One entry for each change notification, holding the text as it was at that moment.
    std::vector<std::string> path1Changes;
    std::vector<int> folderChecks;
    int ticks = 0;
    UINT_PTR tickedTimer = 0;
    int okCalls = 0;

protected:
    // The same calls serve both directions: when the dialog opens they bind the controls and fill
    // them from the members, and on OK they read the values back. The exchange object carries the
    // direction.
    void DoDataExchange(CDataExchange* exchange) override
    {
        CDialog::DoDataExchange(exchange);
        DDX_Control(exchange, IDC_CHK_AUTODELETE, m_autoDelete);
        DDX_Control(exchange, IDC_EDIT_PATH1, m_path1);
        DDX_Text(exchange, IDC_EDIT_PATH2, m_path2);
        DDX_Check(exchange, IDC_CHK_COMPARE_DIRS, m_compareFolders);
    }
    // Counts before the base class acts; that one reads the controls back into the members and
    // closes the dialog with IDOK.
    void OnOK() override
    {
        ++okCalls;
        CDialog::OnOK();
    }

private:
    void OnBrowse1() { ++browseClicks; }
    void OnPath1Changed()
    {
        CString text;
        m_path1.GetWindowText(text);
        path1Changes.push_back(Narrow(text));
    }
    // The box has already changed when its click is announced, so this reads the new state.
    void OnCompareFolders() { folderChecks.push_back(static_cast<int>(IsDlgButtonChecked(IDC_CHK_COMPARE_DIRS))); }
    afx_msg void OnTimer(UINT_PTR id)
    {
        tickedTimer = id;
        // Stops the timer from inside its own handler at the third tick.
        if (++ticks == 3) KillTimer(id);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPathsDialog, CDialog)
    ON_BN_CLICKED(IDC_BTN_BROWSE1, &CPathsDialog::OnBrowse1)
    ON_EN_CHANGE(IDC_EDIT_PATH1, &CPathsDialog::OnPath1Changed)
    ON_BN_CLICKED(IDC_CHK_COMPARE_DIRS, &CPathsDialog::OnCompareFolders)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(MessageMapTest, ClicksTypingChecksTimerAndEnterReachTheMainDialogsHandlers)
{
    HookScope hooks;
    CPathsDialog dialog;
    // Set before DoModal, so the first data exchange has something to put into the edit box.
    dialog.m_path2 = _T("old.dwg");
    dialog.m_compareFolders = 0;
    // The hook plays the user while DoModal is running; what happens after the dialog closes is
    // checked below it.
    cadmfc::SetModalLoopHook([&](CDialog&) {
        // Data exchange filled the controls and bound the members before the dialog showed.
        EXPECT_EQ(dialog.m_path1.GetDlgCtrlID(), IDC_EDIT_PATH1);
        // The framework returns the member itself for the control, not another object that wraps
        // the same window.
        EXPECT_EQ(dialog.GetDlgItem(IDC_CHK_AUTODELETE), &dialog.m_autoDelete);
        EXPECT_EQ(qobject_cast<QLineEdit*>(ControlWidget(dialog, IDC_EDIT_PATH2))->text(), QStringLiteral("old.dwg"));

        QTest::mouseClick(ControlWidget(dialog, IDC_BTN_BROWSE1), Qt::LeftButton);
        QTest::mouseClick(ControlWidget(dialog, IDC_BTN_BROWSE1), Qt::LeftButton);
        EXPECT_EQ(dialog.browseClicks, 2);

        QTest::keyClicks(ControlWidget(dialog, IDC_EDIT_PATH1), QStringLiteral("a.dwg"));
        // Five typed characters mean five separate change notifications.
        ASSERT_EQ(dialog.path1Changes.size(), 5u);
        EXPECT_EQ(dialog.path1Changes.back(), "a.dwg");
        CString typed;
        dialog.m_path1.GetWindowText(typed);
        EXPECT_EQ(Narrow(typed), "a.dwg");

        auto* folders = qobject_cast<QCheckBox*>(ControlWidget(dialog, IDC_CHK_COMPARE_DIRS));
        // Clicks near the left edge, on the box itself. The widget may be wider than the box and
        // its text, and a click beyond them would not toggle it.
        QTest::mouseClick(folders, Qt::LeftButton, {}, QPoint(4, folders->height() / 2));
        QTest::mouseClick(folders, Qt::LeftButton, {}, QPoint(4, folders->height() / 2));
        QTest::mouseClick(folders, Qt::LeftButton, {}, QPoint(4, folders->height() / 2));
        // The box starts unchecked because m_compareFolders was 0, so three clicks give on, off,
        // on.
        EXPECT_EQ(dialog.folderChecks, (std::vector<int>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED}));

        // The member bound to the auto-delete box drives it; the box tells nobody of such changes.
        dialog.m_autoDelete.SetCheck(BST_CHECKED);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CHK_AUTODELETE), static_cast<UINT>(BST_CHECKED));

        EXPECT_EQ(dialog.SetTimer(7, 15), 7u);
        EXPECT_TRUE(WaitFor([&] { return dialog.ticks >= 3; }));
        // Eighty milliseconds cover five more periods of 15, so a timer that was still running
        // would have raised the count.
        QTest::qWait(80);
        EXPECT_EQ(dialog.ticks, 3) << "the handler killed its timer";
        EXPECT_EQ(dialog.tickedTimer, 7u);
        EXPECT_FALSE(dialog.KillTimer(7)) << "the timer is gone already";

        auto* path2 = ControlWidget(dialog, IDC_EDIT_PATH2);
        // The box still holds "old.dwg"; without clearing it the typed text would be added to
        // that.
        qobject_cast<QLineEdit*>(path2)->clear();
        QTest::keyClicks(path2, QStringLiteral("new.dwg"));
        // Enter in an edit box presses the default button, OK.
        QTest::keyClick(path2, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.okCalls, 1);
    EXPECT_EQ(Narrow(dialog.m_path2), "new.dwg");
    // The third click left the box checked, and the exchange on OK copied that into the member.
    EXPECT_EQ(dialog.m_compareFolders, BST_CHECKED);
    EXPECT_EQ(dialog.m_path1.m_hWnd, nullptr) << "bound members lose the window with the dialog";
}

TEST(MessageMapTest, EscapeAndTheCloseBoxCancel)
{
    HookScope hooks;
    // A new dialog for each way of cancelling, so the second run starts with a zero OK count.
    for (const bool viaCloseBox : {false, true}) {
        CPathsDialog dialog;
        cadmfc::SetModalLoopHook([&](CDialog&) {
            if (viaCloseBox) {
                WindowWidget(dialog)->close();
            } else {
                QTest::keyClick(ControlWidget(dialog, IDC_EDIT_PATH1), Qt::Key_Escape);
            }
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << (viaCloseBox ? "close box" : "Esc");
        EXPECT_EQ(dialog.okCalls, 0);
    }
}

// ---- The entity types template: the check list box -----------------------------------------

class CTypesDialog : public CDialog {
public:
    CTypesDialog() : CDialog(IDD_DLGENTITIES) {}

    CCheckListBox m_types;
    int userToggles = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override { DDX_Control(exchange, IDC_LIST_ENTITIES, m_types); }
    // The base class must come first: it runs the data exchange that binds m_types, and the list
    // has no window to add to before that. The names are already in alphabetical order, so index 1
    // is ARC whether or not the list sorts.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        for (const TCHAR* name : {_T("3DFACE"), _T("ARC"), _T("LINE")}) m_types.AddString(name);
        m_types.SetCheck(1, BST_CHECKED);
        return TRUE;
    }

private:
    void OnSelectAll()
    {
        for (int i = 0; i < m_types.GetCount(); ++i) m_types.SetCheck(i, BST_CHECKED);
    }
    void OnSelectNone()
    {
        for (int i = 0; i < m_types.GetCount(); ++i) m_types.SetCheck(i, BST_UNCHECKED);
    }
    // Counts only the check changes that the list announces, which are those the user makes.
    void OnToggle() { ++userToggles; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTypesDialog, CDialog)
    ON_BN_CLICKED(IDC_BTN_SELECT_ALL, &CTypesDialog::OnSelectAll)
    ON_BN_CLICKED(IDC_BTN_SELECT_NONE, &CTypesDialog::OnSelectNone)
    ON_CLBN_CHKCHANGE(IDC_LIST_ENTITIES, &CTypesDialog::OnToggle)
END_MESSAGE_MAP()

std::vector<int> Checks(const CCheckListBox& list)
{
    // Reads the states in row order, so a single comparison covers the whole list.
    std::vector<int> checks;
    for (int i = 0; i < list.GetCount(); ++i) checks.push_back(list.GetCheck(i));
    return checks;
}

TEST(MessageMapTest, CheckListBoxTogglesByUserAndByButtons)
{
    HookScope hooks;
    CTypesDialog dialog;
    cadmfc::SetModalLoopHook([&](CDialog&) {
        EXPECT_EQ(Checks(dialog.m_types), (std::vector<int>{0, 1, 0}));
        CString name;
        dialog.m_types.GetText(2, name);
        EXPECT_EQ(Narrow(name), "LINE");

        QTest::mouseClick(ControlWidget(dialog, IDC_BTN_SELECT_ALL), Qt::LeftButton);
        EXPECT_EQ(Checks(dialog.m_types), (std::vector<int>{1, 1, 1}));
        QTest::mouseClick(ControlWidget(dialog, IDC_BTN_SELECT_NONE), Qt::LeftButton);
        EXPECT_EQ(Checks(dialog.m_types), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(dialog.userToggles, 0) << "changes made by the program are not announced";

        // The user toggles the current item's box with the space bar.
        auto* list = qobject_cast<QListWidget*>(ControlWidget(dialog, IDC_LIST_ENTITIES));
        // The space bar acts on the current row, so one has to be made current first; row 2 is
        // LINE.
        list->setCurrentRow(2);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(Checks(dialog.m_types), (std::vector<int>{0, 0, 1}));
        EXPECT_EQ(dialog.userToggles, 1);
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

// ---- The result list template: report list view and its click notification -----------------

class CRowsDialog : public CDialog {
public:
    CListCtrl m_rows;
    // The row of each click in order, with -1 for a click on no row.
    std::vector<int> clickedItems;
    // What was selected while each handler ran, which shows whether the selection changes before
    // or after the notification.
    std::vector<std::vector<int>> selectionsSeen;
    int exits = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override { DDX_Control(exchange, IDC_LIST_RESULT, m_rows); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The columns have to exist before the rows are filled, because setting a text in a
        // missing column fails.
        m_rows.InsertColumn(0, _T("Handle"), LVCFMT_LEFT, 50);
        m_rows.InsertColumn(1, _T("Type"), LVCFMT_LEFT, 60);
        m_rows.InsertColumn(2, _T("Status"), LVCFMT_LEFT, 80);
        return TRUE;
    }
    // Replaces the base class's handling without calling it, so Exit is only counted and the
    // dialog stays open.
    void OnCancel() override { ++exits; }

private:
    // NM_CLICK delivers an NMITEMACTIVATE that starts with the common header, so the cast reaches
    // the clicked row. The entry in the map must stay on a notification that carries this
    // structure.
    void OnRowClick(NMHDR* header, LRESULT* result)
    {
        clickedItems.push_back(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
        std::vector<int> selected;
        // Starting at -1 includes row 0; the search returns -1 when no further selected row
        // follows.
        for (int row = m_rows.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_rows.GetNextItem(row, LVNI_SELECTED)) {
            selected.push_back(row);
        }
        selectionsSeen.push_back(selected);
        *result = 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRowsDialog, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_LIST_RESULT, &CRowsDialog::OnRowClick)
END_MESSAGE_MAP()

TEST(MessageMapTest, ListRowsAndClicksReachTheResultListsHandler)
{
    HookScope hooks;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), _T("host"), WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 500), nullptr, 0));
    CRowsDialog dialog;
    // Modeless, so the calls below drive the dialog directly and need no hook.
    ASSERT_TRUE(dialog.Create(IDD_DLGRESULT, &host));
    dialog.ShowWindow(SW_SHOW);

    const struct {
        const TCHAR* handle;
        const TCHAR* type;
        const TCHAR* status;
    } rows[] = {{_T("1F"), _T("LINE"), _T("DIFF")}, {_T("2A"), _T("CIRCLE"), _T("DELETE")}, {_T("3B"), _T("TEXT"), _T("ADD")}};
    for (const auto& row : rows) {
        // Inserting at the current count appends; the index returned is then used for the other
        // two columns.
        const int at = dialog.m_rows.InsertItem(dialog.m_rows.GetItemCount(), row.handle);
        EXPECT_TRUE(dialog.m_rows.SetItemText(at, 1, row.type));
        EXPECT_TRUE(dialog.m_rows.SetItemText(at, 2, row.status));
    }
    ASSERT_EQ(dialog.m_rows.GetItemCount(), 3);
    EXPECT_EQ(dialog.m_rows.GetColumnCount(), 3);
    EXPECT_EQ(dialog.m_rows.GetColumnWidth(2), 80);
    TCHAR cell[4];
    // The four places include the terminator, so "DELETE" gives three characters, "DEL".
    EXPECT_EQ(dialog.m_rows.GetItemText(1, 2, cell, 4), 3) << "cut to the buffer";
    EXPECT_EQ(CString(cell), _T("DEL"));
    EXPECT_EQ(dialog.m_rows.GetItemText(2, 1), _T("TEXT"));
    EXPECT_EQ(dialog.m_rows.GetItemText(7, 1), _T("")) << "no such row";
    EXPECT_FALSE(dialog.m_rows.SetItemText(0, 5, _T("x"))) << "no such column";

    auto* view = qobject_cast<QTreeWidget*>(ControlWidget(dialog, IDC_LIST_RESULT));
    ASSERT_NE(view, nullptr);
    const auto rowCentre = [&](int row) { return view->visualItemRect(view->topLevelItem(row)).center(); };
    // Item views receive their mouse events in the viewport, so the clicks are sent there and use
    // its coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(1));
    // Ctrl adds row 2 to the selection, while the plain click before it selected row 1 alone.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
    // Three pixels above the lower edge, which is below the three rows, so the notification
    // reports no row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 3));
    EXPECT_EQ(dialog.clickedItems, (std::vector<int>{1, 2, -1}));
    ASSERT_EQ(dialog.selectionsSeen.size(), 3u);
    EXPECT_EQ(dialog.selectionsSeen[0], (std::vector<int>{1}));
    EXPECT_EQ(dialog.selectionsSeen[1], (std::vector<int>{1, 2})) << "the click's selection is made before the notification";

    // Item -1 addresses every row, so this clears the selection before row 0 is selected alone.
    dialog.m_rows.SetItemState(-1, 0, LVIS_SELECTED);
    dialog.m_rows.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(dialog.m_rows.GetSelectedCount(), 1u);
    POSITION position = dialog.m_rows.GetFirstSelectedItemPosition();
    // Each call returns the row at the position and moves on; the position becomes null after the
    // last selected row.
    EXPECT_EQ(dialog.m_rows.GetNextSelectedItem(position), 0);
    EXPECT_EQ(position, nullptr);
    EXPECT_TRUE(dialog.m_rows.DeleteAllItems());
    EXPECT_EQ(dialog.m_rows.GetItemCount(), 0);
    EXPECT_EQ(dialog.m_rows.GetColumnCount(), 3) << "the columns stay";

    // A press and a release sent to the Exit button, as the docking bar's close does, click it.
    CWnd* exit = dialog.GetDlgItem(IDCANCEL);
    // The point (1, 1) lies inside the button in both messages, as a release outside would not
    // count as a click.
    exit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    exit->SendMessage(WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(dialog.exits, 1);
}

// ---- The settings template: owner-drawn buttons and reflected clicks ------------------------

class CSwatch : public CButton {
public:
    COLORREF colour = RGB(255, 0, 0);
    int clicks = 0;
    // Copies of each request for checking afterwards. The device context inside is meant only for
    // the call that delivered it and must not be drawn with later.
    std::vector<DRAWITEMSTRUCT> draws;

protected:
    // Draws a one-pixel black frame, then shrinks the rectangle by one pixel on each side, so that
    // the fill leaves the frame standing.
    void DrawItem(LPDRAWITEMSTRUCT draw) override
    {
        draws.push_back(*draw);
        CDC* dc = CDC::FromHandle(draw->hDC);
        CRect rect(draw->rcItem);
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&rect, &black);
        rect.DeflateRect(1, 1);
        dc->FillSolidRect(&rect, colour);
    }

private:
    void OnClicked() { ++clicks; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSwatch, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CSwatch::OnClicked)
END_MESSAGE_MAP()

class CSwatchesDialog : public CDialog {
public:
    CSwatchesDialog() : CDialog(IDD_DLGSETTINGS) {}

    // Only the delete button is bound to a CSwatch. The modify button keeps its default handling,
    // so the two show both routes a click can take.
    CSwatch m_deleted;
    int parentSawDeleted = 0;
    int parentSawModified = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override { DDX_Control(exchange, IDC_BTN_COLOR_DELETE, m_deleted); }

private:
    void OnDeleted() { ++parentSawDeleted; }
    void OnModified() { ++parentSawModified; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSwatchesDialog, CDialog)
    ON_BN_CLICKED(IDC_BTN_COLOR_DELETE, &CSwatchesDialog::OnDeleted)
    ON_BN_CLICKED(IDC_BTN_COLOR_MODIFY, &CSwatchesDialog::OnModified)
END_MESSAGE_MAP()

TEST(MessageMapTest, OwnerDrawnButtonDrawsOnRequestAndHearsItsOwnClick)
{
    HookScope hooks;
    CSwatchesDialog dialog;
    cadmfc::SetModalLoopHook([&](CDialog&) {
        QWidget* swatch = ControlWidget(dialog, IDC_BTN_COLOR_DELETE);
        dialog.m_deleted.colour = RGB(0, 160, 0);
        // Grabbing renders the window, which makes the button ask for its drawing with the colour
        // set just before.
        const QImage image = WindowWidget(dialog)->grab().toImage();
        ASSERT_FALSE(dialog.m_deleted.draws.empty());
        // Refers into the vector, so it is good only until the next drawing adds an entry; the
        // clicks further down may cause one.
        const DRAWITEMSTRUCT& draw = dialog.m_deleted.draws.back();
        EXPECT_EQ(draw.CtlType, static_cast<UINT>(ODT_BUTTON));
        EXPECT_EQ(draw.CtlID, static_cast<UINT>(IDC_BTN_COLOR_DELETE));
        EXPECT_EQ(draw.hwndItem, dialog.m_deleted.m_hWnd);
        EXPECT_EQ(CRect(draw.rcItem), CRect(0, 0, swatch->width(), swatch->height()));
        const QPoint origin = swatch->mapTo(WindowWidget(dialog), QPoint(0, 0));
        // The grabbed image is in device pixels while widget positions are logical: at a ratio of
        // 2 the point (10, 10) is read at (20, 20).
        const qreal scale = image.devicePixelRatio();
        EXPECT_EQ(image.pixelColor((origin + QPoint(swatch->width() / 2, swatch->height() / 2)) * scale), QColor(0, 160, 0));
        EXPECT_EQ(image.pixelColor(origin * scale), QColor(0, 0, 0)) << "the one-pixel frame";

        // This click goes to the swatch's own reflected entry first, and the parent's map would be
        // tried only if the button left it unhandled.
        QTest::mouseClick(swatch, Qt::LeftButton);
        EXPECT_EQ(dialog.m_deleted.clicks, 1) << "the click is reflected to the button";
        EXPECT_EQ(dialog.parentSawDeleted, 0) << "a reflected click the button handles does not reach the parent";
        QTest::mouseClick(ControlWidget(dialog, IDC_BTN_COLOR_MODIFY), Qt::LeftButton);
        EXPECT_EQ(dialog.parentSawModified, 1) << "a button nobody subclassed notifies its parent";
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// ---- Data exchange that fails keeps the dialog open -----------------------------------------

class CNumberDialog : public CDialog {
public:
    CNumberDialog() : CDialog(IDD_DLGSHOW) {}
    int m_number = 5;

protected:
    // The integer form of the exchange: it writes the number as text when the dialog opens and has
    // to parse it on OK.
    void DoDataExchange(CDataExchange* exchange) override { DDX_Text(exchange, IDC_EDIT_RESULT_FOLDER, m_number); }
};

TEST(MessageMapTest, OkWithAValueThatDoesNotParseKeepsTheDialogOpen)
{
    HookScope hooks;
    std::vector<std::string> messages;
    // Answers the message box at once, so the failed exchange does not wait for a user, and keeps
    // the text so that the messages can be counted.
    cadmfc::SetMessageBoxHook([&](const cadmfc::MessageBoxRequest& request) {
        messages.push_back(cadtext::ToUtf8(request.text.GetString()));
        return IDOK;
    });
    CNumberDialog dialog;
    cadmfc::SetModalLoopHook([&](CDialog&) {
        auto* edit = qobject_cast<QLineEdit*>(ControlWidget(dialog, IDC_EDIT_RESULT_FOLDER));
        EXPECT_EQ(edit->text(), QStringLiteral("5"));
        // Starts with digits but does not end with them, so taking just the 12 would be a mistake.
        // The exchange has to reject the whole text and leave the 5.
        edit->setText(QStringLiteral("12x"));
        QTest::mouseClick(ControlWidget(dialog, IDOK), Qt::LeftButton);
        EXPECT_TRUE(dialog.IsWindowVisible()) << "still open";
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(dialog.m_number, 5) << "nothing half read";
        // Blanks around the number and a minus sign are accepted, so the second OK succeeds and
        // closes the dialog.
        edit->setText(QStringLiteral(" -42 "));
        QTest::mouseClick(ControlWidget(dialog, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_number, -42);
}

}  // namespace
