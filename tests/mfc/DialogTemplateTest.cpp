// Every dialog template of the plug-in's script, built by the framework: captions, ids, kinds of
// control, positions in pixels from dialog units, tab order and font, against the layouts the
// product's dialogs are designed with.
#include "MfcTestSupport.h"
#include "standin_os.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace {

// Builds each dialog of a table through the framework and compares the live window with its row,
// both through the MFC-style calls and through the Qt widgets beneath. Templates supplies the rows
// as test parameters; the test creates the dialog, modeless in a host window for a child and modal
// otherwise, and passes it to CheckLayout. CheckLayout turns dialog units into pixels by the
// measured font, walks the controls in template order and has CheckKind examine each widget.
// TabChain and QtTabChain then read the tab order from either side. A modal dialog is examined
// inside the modal loop hook, which must end the dialog so that DoModal returns.
enum class Kind { Picture, Icon, GroupBox, Label, Edit, ReadOnlyText, PushButton, DefaultButton, CheckBox, OwnerDrawn, ListBox, ListView, Line };

// One control as the template states it, with its place and size in dialog units relative to the
// dialog's client area. Several controls of one dialog may share the id -1, so a control is
// matched by its position in the list, not looked up by id.
struct ExpectedControl {
    int id;
    Kind kind;
    // Compared with the window text including the & of its mnemonic. For Edit and ReadOnlyText the
    // text is not compared.
    const char* text;
    int x, y, cx, cy;
};

// One dialog as the template states it; cx and cy are the client area in dialog units, without
// border or caption.
struct ExpectedTemplate {
    UINT id;
    const char* caption;
    const char* font;
    int cx, cy;
    // Chooses how the test creates the dialog, and whether its widget must be a top-level window.
    bool child;
    // Must be in the order of the template, since CheckLayout steps through the window's children
    // in parallel with it.
    std::vector<ExpectedControl> controls;
    // Control ids in the order Tab visits them, beginning with the first tab stop; empty for a
    // dialog without one.
    std::vector<int> tabOrder;
};

const std::vector<ExpectedTemplate>& Templates()
{
    // Built on the first call and kept for the rest of the program, so the reference returned
    // stays valid, and the table is ready whenever the suite's parameters are asked for.
    static const std::vector<ExpectedTemplate> templates = {
        {200, "Trevalo ZAD Idurazu 2.00 - ", "Tahoma", 303, 167, false,
         {{-1, Kind::Picture, "", 0, 0, 303, 23},
          {-1, Kind::GroupBox, "Select Drawings", 4, 25, 291, 118},
          {261, Kind::Label, "Drawing 1:", 8, 40, 36, 8},
          {248, Kind::Edit, "", 50, 38, 180, 14},
          {250, Kind::PushButton, "&Browse...", 240, 38, 50, 14},
          {262, Kind::Label, "Drawing 2:", 8, 64, 36, 8},
          {249, Kind::Edit, "", 50, 62, 180, 14},
          {251, Kind::PushButton, "B&rowse...", 240, 62, 50, 14},
          {-1, Kind::Label, "Result:", 8, 88, 24, 8},
          {263, Kind::Edit, "", 50, 86, 180, 14},
          {264, Kind::PushButton, "Bro&wse...", 239, 86, 50, 14},
          {227, Kind::CheckBox, "Auto &Delete Compare Result(Invalid When Compare Directories)", 50, 110, 221, 10},
          {260, Kind::CheckBox, "Co&mpare Directories", 50, 126, 81, 10},
          {267, Kind::PushButton, "&About", 239, 124, 50, 14},
          {252, Kind::PushButton, "&Options...", 8, 149, 50, 14},
          {213, Kind::PushButton, "Entitie&s...", 62, 149, 50, 14},
          {1, Kind::DefaultButton, "O&K", 186, 149, 50, 14},
          {2, Kind::PushButton, "&Cancel", 240, 149, 50, 14}},
         {248, 250, 249, 251, 263, 264, 227, 260, 267, 252, 213, 1, 2}},
        {203, "Entities", "Tahoma", 174, 149, false,
         {{226, Kind::ListBox, "", 4, 4, 108, 140},
          {221, Kind::PushButton, "Select &All", 120, 4, 50, 14},
          {222, Kind::PushButton, "Select &None", 120, 24, 50, 14},
          {1, Kind::DefaultButton, "&OK", 120, 108, 50, 14},
          {2, Kind::PushButton, "&Cancel", 120, 128, 50, 14}},
         {226, 221, 222, 1, 2}},
        {204, "Settings", "Tahoma", 256, 103, false,
         {{-1, Kind::GroupBox, "Advance Settings", 4, 4, 248, 74},
          {236, Kind::CheckBox, "Ignore Layers", 12, 14, 61, 10},
          {237, Kind::CheckBox, "Ignore Text Height", 12, 26, 77, 10},
          {238, Kind::CheckBox, "Ignore Z-axis", 12, 38, 59, 10},
          {239, Kind::CheckBox, "Ignore Color", 12, 50, 56, 10},
          {240, Kind::CheckBox, "Ignore Linetype", 12, 62, 67, 10},
          {-1, Kind::Label, "Deleted Entity", 120, 16, 46, 8},
          {-1, Kind::Label, "Modified Entity", 120, 34, 48, 8},
          {-1, Kind::Label, "Added Entity", 120, 52, 42, 8},
          {241, Kind::OwnerDrawn, "DELETE", 180, 13, 50, 14},
          {242, Kind::OwnerDrawn, "MODIFY", 180, 31, 50, 14},
          {243, Kind::OwnerDrawn, "ADD", 180, 49, 50, 14},
          {1, Kind::DefaultButton, "&OK", 142, 84, 50, 14},
          {2, Kind::PushButton, "&Cancel", 196, 84, 50, 14}},
         {236, 237, 238, 239, 240, 241, 242, 243, 1, 2}},
        {205, "", "Tahoma", 150, 207, true,
         // The note of what could not be read, hidden until a result has one; it takes its place
         // above the list then.
         {{268, Kind::Label, "", 4, 4, 142, 8},
          {231, Kind::ListView, "", 4, 4, 142, 180},
          {244, Kind::PushButton, "&Horizontally", 4, 188, 44, 14},
          {245, Kind::PushButton, "&Vertically", 54, 188, 44, 14},
          {2, Kind::DefaultButton, "&Exit", 103, 188, 44, 14}},
         {231, 244, 245, 2}},
        {206, "Show Result", "Tahoma", 256, 65, false,
         {{-1, Kind::GroupBox, "Path", 4, 4, 248, 36},
          {232, Kind::Edit, "", 12, 18, 180, 14},
          {230, Kind::PushButton, "&Browse...", 196, 18, 50, 14},
          {1, Kind::DefaultButton, "&OK", 142, 46, 50, 14},
          {2, Kind::PushButton, "&Cancel", 196, 46, 50, 14}},
         {232, 230, 1, 2}},
        {207, "", "Tahoma", 188, 50, false,
         {{266, Kind::Label, "ZAD Idurazu", 4, 12, 178, 8}, {-1, Kind::Label, "Comparing, please wait...", 4, 30, 178, 8}},
         {}},
        {253, "About", "Verdana", 219, 122, false,
         {{-1, Kind::Icon, "", 8, 8, 20, 20},
          {-1, Kind::Label, "Trevalo ZAD Idurazu", 36, 8, 172, 8},
          {257, Kind::ReadOnlyText, "", 36, 21, 173, 61},
          {-1, Kind::Line, "", 35, 91, 174, 1},
          {261, Kind::Label, "Trevalo", 36, 108, 32, 8},
          {1, Kind::DefaultButton, "OK", 160, 101, 50, 14}},
         {257, 1}},
    };
    return templates;
}

// Gives a std::string in either TCHAR flavour, so the table can hold plain char texts.
std::string Narrow(const CString& text) { return cadtext::ToUtf8(text.GetString()); }

// Checks that the widget is of the Qt class its kind calls for and has the properties that tell it
// from similar kinds. An ASSERT that fails here leaves only this function: CheckLayout goes on
// with the control's rectangle and the controls after it.
void CheckKind(QWidget* widget, const ExpectedControl& expected)
{
    SCOPED_TRACE("control " + std::to_string(expected.id) + " \"" + expected.text + "\"");
    ASSERT_NE(widget, nullptr);
    // Null for a widget that is not a QLabel. Picture, Icon and Label share that class and are
    // told apart by the pixmap.
    auto* label = qobject_cast<QLabel*>(widget);
    switch (expected.kind) {
    case Kind::Picture:
        ASSERT_NE(label, nullptr);
        // The bitmap's own pixels, fixed whatever units the dialog font gives; the control's
        // rectangle is checked separately in CheckLayout.
        EXPECT_EQ(label->pixmap().size(), QSize(455, 37)) << "the banner bitmap";
        break;
    case Kind::Icon:
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pixmap().size(), QSize(32, 32)) << "the product icon";
        break;
    case Kind::Label:
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->pixmap().isNull());
        break;
    case Kind::GroupBox:
        ASSERT_NE(qobject_cast<QGroupBox*>(widget), nullptr);
        EXPECT_EQ(qobject_cast<QGroupBox*>(widget)->title().toStdString(), expected.text);
        break;
    case Kind::Edit:
        ASSERT_NE(qobject_cast<QLineEdit*>(widget), nullptr);
        EXPECT_FALSE(qobject_cast<QLineEdit*>(widget)->isReadOnly());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(widget)->hasFrame());
        break;
    case Kind::ReadOnlyText: {
        auto* area = qobject_cast<QPlainTextEdit*>(widget);
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(area->isReadOnly());
        EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        break;
    }
    case Kind::PushButton:
    case Kind::DefaultButton: {
        auto* button = qobject_cast<QPushButton*>(widget);
        ASSERT_NE(button, nullptr);
        // Checked both ways: a plain push button that has become the default fails as well as a
        // default button that is not.
        EXPECT_EQ(button->isDefault(), expected.kind == Kind::DefaultButton);
        EXPECT_EQ(button->text().toStdString(), expected.text);
        break;
    }
    case Kind::CheckBox:
        ASSERT_NE(qobject_cast<QCheckBox*>(widget), nullptr);
        EXPECT_EQ(qobject_cast<QCheckBox*>(widget)->text().toStdString(), expected.text);
        break;
    case Kind::OwnerDrawn:
        ASSERT_NE(qobject_cast<QAbstractButton*>(widget), nullptr);
        // A button, but neither a push button nor a check box, so one of the standard classes put
        // in its place is noticed.
        EXPECT_EQ(qobject_cast<QPushButton*>(widget), nullptr);
        EXPECT_EQ(qobject_cast<QCheckBox*>(widget), nullptr);
        break;
    case Kind::ListBox:
        ASSERT_NE(qobject_cast<QListWidget*>(widget), nullptr);
        EXPECT_EQ(qobject_cast<QListWidget*>(widget)->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        break;
    case Kind::ListView: {
        auto* view = qobject_cast<QTreeWidget*>(widget);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection) << "several rows may be selected";
        EXPECT_FALSE(view->isHeaderHidden()) << "report view";
        break;
    }
    case Kind::Line: {
        auto* frame = qobject_cast<QFrame*>(widget);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frameShape(), QFrame::HLine);
        EXPECT_EQ(frame->frameShadow(), QFrame::Sunken);
        break;
    }
    }
}

// Follows GetNextDlgTabItem from the first tab stop until it comes round to it again. With no tab
// stop, first is null and the list is empty, as the row of dialog 207 expects. The limit of 64
// ends a chain that loops without returning to its start.
std::vector<int> TabChain(CDialog& dialog)
{
    std::vector<int> ids;
    CWnd* first = dialog.GetNextDlgTabItem(nullptr);
    for (CWnd* at = first; at && ids.size() < 64;) {
        ids.push_back(at->GetDlgCtrlID());
        at = dialog.GetNextDlgTabItem(at);
        if (at == first) break;
    }
    return ids;
}

// The order Tab takes through the Qt widgets, read from Qt's own focus chain.
std::vector<int> QtTabChain(CDialog& dialog)
{
    std::vector<int> ids;
    QWidget* window = WindowWidget(dialog);
    CWnd* first = dialog.GetNextDlgTabItem(nullptr);
    if (!first) return ids;
    QWidget* start = cadmfc::WidgetOf(first->m_hWnd);
    QWidget* at = start;
    do {
        // Qt's focus chain runs through the whole top-level window, including widgets that Tab
        // skips. For a child dialog that takes in the host's widgets too, so only enabled
        // descendants of this dialog that accept Tab are counted.
        if ((at->focusPolicy() & Qt::TabFocus) && window->isAncestorOf(at) && at->isEnabled()) {
            // A widget for which no CWnd is found has no control id to report and is passed over.
            if (CWnd* control = CWnd::FromHandle(cadmfc::HandleOf(at))) ids.push_back(control->GetDlgCtrlID());
        }
        at = at->nextInFocusChain();
    } while (at != start && ids.size() < 64);
    return ids;
}

// Compares the whole dialog with its row: window, units, client size, then the controls one by
// one, and the tab order last. The window must already exist, so it is called from within the
// modal loop or after Create.
void CheckLayout(CDialog& dialog, const ExpectedTemplate& expected)
{
    QWidget* window = WindowWidget(dialog);
    ASSERT_NE(window, nullptr);
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(Narrow(caption), expected.caption);
    EXPECT_EQ(window->font().family().toStdString(), expected.font);
    EXPECT_EQ(window->font().pointSize(), 8);
    EXPECT_EQ(window->isWindow(), !expected.child);

    // The expected pixels below are worked out from these units, so a measure outside the
    // plausible ranges stops the check here instead of failing at every rectangle.
    const MeasuredUnits units = MeasureDialogFont(*window);
    ASSERT_GE(units.x, 4);
    ASSERT_LE(units.x, 12);
    ASSERT_GE(units.y, 8);
    ASSERT_LE(units.y, 24);
    // A horizontal dialog unit is a quarter of the font's average character width and a vertical
    // one an eighth of its height. MulDiv rounds to the nearest: with units.x at 6, 303 becomes
    // 1818 / 4 = 454.5, so 455.
    const auto px = [&](int x) { return MulDiv(x, units.x, 4); };
    const auto py = [&](int y) { return MulDiv(y, units.y, 8); };

    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.Width(), px(expected.cx));
    EXPECT_EQ(client.Height(), py(expected.cy));

    // MapDialogRect converts the rectangle in place. The size is put in all four fields, and right
    // and bottom are the ones compared.
    RECT mapped{expected.cx, expected.cy, expected.cx, expected.cy};
    dialog.MapDialogRect(&mapped);
    EXPECT_EQ(mapped.right, px(expected.cx));
    EXPECT_EQ(mapped.bottom, py(expected.cy));

    // The first child window; GetNextWindow then leads from sibling to sibling. Hidden controls
    // are in this walk too, so the hidden note of dialog 205 needs its row.
    CWnd* control = dialog.GetWindow(GW_CHILD);
    for (const ExpectedControl& item : expected.controls) {
        SCOPED_TRACE("control " + std::to_string(item.id) + " \"" + item.text + "\"");
        ASSERT_NE(control, nullptr) << "the template has fewer controls";
        EXPECT_EQ(control->GetDlgCtrlID(), item.id);
        CString text;
        control->GetWindowText(text);
        if (item.kind != Kind::Edit && item.kind != Kind::ReadOnlyText) {
            EXPECT_EQ(Narrow(text), item.text);
        }
        CheckKind(cadmfc::WidgetOf(control->m_hWnd), item);

        CRect rect;
        control->GetWindowRect(&rect);
        // GetWindowRect answers in screen coordinates, while the table counts from the dialog's
        // client corner.
        dialog.ScreenToClient(&rect);
        EXPECT_EQ(rect.left, px(item.x));
        EXPECT_EQ(rect.top, py(item.y));
        if (item.kind == Kind::Icon) {
            // The platform sizes an icon control to its icon.
            EXPECT_EQ(rect.Size(), CSize(32, 32));
        } else if (item.kind == Kind::Line) {
            EXPECT_EQ(rect.Width(), px(item.cx));
            // A line one unit high could round to a single pixel, as it does with units.y at 8 (8
            // / 8 = 1), but a sunken line needs two: one dark and one light.
            EXPECT_EQ(rect.Height(), std::max(2, py(item.cy)));
        } else {
            EXPECT_EQ(rect.Width(), px(item.cx));
            EXPECT_EQ(rect.Height(), py(item.cy));
        }
        if (item.kind == Kind::DefaultButton) {
            // GetDefID returns the id in the low word and a flag that there is one in the high
            // word, so the two must be separated before comparing.
            EXPECT_EQ(LOWORD(dialog.GetDefID()), item.id);
        }
        control = control->GetNextWindow();
    }
    // After the last row the walk must have run out of siblings; a control added to the template
    // without a row is caught here.
    EXPECT_EQ(control, nullptr) << "the template has more controls";

    // The same order is expected from the framework's own search and from Qt's focus chain, which
    // is the one a pressed Tab key follows.
    EXPECT_EQ(TabChain(dialog), expected.tabOrder);
    EXPECT_EQ(QtTabChain(dialog), expected.tabOrder);
}

class DialogTemplateTest : public ::testing::TestWithParam<ExpectedTemplate> {
protected:
    // The fixture is made anew for each parameter, so every dialog has a HookScope of its own,
    // alive while the body sets and uses its hook.
    HookScope hooks;
};

TEST_P(DialogTemplateTest, BuildsEveryControlWhereTheTemplatePutsIt)
{
    const ExpectedTemplate& expected = GetParam();
    if (expected.child) {
        // The result list lives inside a window of the host: a child dialog, created modeless.
        CWnd host;
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), _T("host"), WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 600), nullptr, 0));
        // Declared after the host, so it is destroyed before the window it lives in.
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(expected.id, &host));
        EXPECT_EQ(dialog.GetParent(), &host);
        CheckLayout(dialog, expected);
        return;
    }
    // Set by the hook. Without it, a DoModal that returned without calling the hook could pass
    // with no layout examined.
    bool checked = false;
    // The hook captures the locals by reference, which holds because it is used while DoModal
    // below is still running in this scope.
    cadmfc::SetModalLoopHook([&](CDialog& dialog) {
        checked = true;
        EXPECT_EQ(dialog.TemplateId(), expected.id);
        EXPECT_TRUE(dialog.IsWindowVisible());
        CheckLayout(dialog, expected);
        // Reached even when an ASSERT in CheckLayout fails, as that returns only from CheckLayout.
        // The code given here is what DoModal returns.
        dialog.EndDialog(IDCANCEL);
    });
    CDialog dialog(expected.id);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialog.m_hWnd, nullptr) << "DoModal destroys the window it made";
}

// The suffix names each case by its template id, such as Dialog200. Names must be unique within
// the suite, so a second row with the same id is not possible.
INSTANTIATE_TEST_SUITE_P(Templates, DialogTemplateTest, ::testing::ValuesIn(Templates()),
                         [](const ::testing::TestParamInfo<ExpectedTemplate>& info) { return "Dialog" + std::to_string(info.param.id); });

TEST(DialogTemplateStyleTest, WaitWindowHasABorderAndNoCaption)
{
    HookScope hooks;
    cadmfc::SetModalLoopHook([](CDialog& dialog) {
        QWidget* window = WindowWidget(dialog);
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(qobject_cast<QFrame*>(window)->frameShape(), QFrame::Box);
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together. A window with only a border
        // still has one of them set, so the masked style is compared with the whole value and not
        // with zero.
        EXPECT_NE(dialog.GetStyle() & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
        EXPECT_NE(dialog.GetStyle() & WS_BORDER, 0u);
        const auto* label = qobject_cast<QLabel*>(ControlWidget(dialog, IDC_WAIT_LABEL));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
        dialog.EndDialog(IDOK);
    });
    CDialog wait(IDD_DLGWAIT);
    EXPECT_EQ(wait.DoModal(), IDOK);
}

}  // namespace
