// What a static text asks of its program and offers it: fonts to draw and measure in, its colours
// and background, the cursor over it, tool tips, and a look at pointer input before it is handled.
#include "MfcTestSupport.h"
#include "afxcmn.h"
#include "afxctrls.h"
#include "afxdialog.h"
#include "afxgdi.h"
#include "resource.h"
#include "standin_os.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <vector>

namespace {

// Pixels close to the colour (text is smoothed at its edges).
int CountColour(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are summed: (255, 30, 20) is 50 away from pure red and
            // counts, while an even blend of red and blue, (128, 0, 127), is 254 away and does
            // not.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) + std::abs(pixel.blue() - colour.blue()) < 60) ++count;
        }
    }
    return count;
}

class CLinkLikeLabel : public CStatic {
public:
    COLORREF textColour = RGB(255, 0, 0);
    // Null makes CtlColor answer with the hollow stock brush, which leaves the erased background
    // visible.
    HBRUSH brush = nullptr;
    COLORREF eraseColour = RGB(0, 0, 255);
    bool setsCursor = true;
    int erased = 0;
    // The counters let a test tell that a handler ran at all, apart from what it left in the
    // picture.
    int asked = 0;
    int moves = 0;

protected:
    // TRUE tells the caller that the background is done. The fill is blue, unlike the text and the
    // brushes used here, so a picture shows which step painted a pixel.
    afx_msg BOOL OnEraseBkgnd(CDC* dc)
    {
        ++erased;
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, eraseColour);
        return TRUE;
    }
    // The reflected form of the message: the control answers for its own colours where its parent
    // normally would. Text colour and background mode are left on the device context, and the
    // returned brush fills behind the text. The mode is transparent so that the text does not
    // paint a box of its own over that background.
    afx_msg HBRUSH CtlColor(CDC* dc, UINT kind)
    {
        ++asked;
        EXPECT_EQ(kind, static_cast<UINT>(CTLCOLOR_STATIC));
        dc->SetTextColor(textColour);
        dc->SetBkMode(TRANSPARENT);
        return brush ? brush : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message)
    {
        EXPECT_EQ(window, this);
        EXPECT_EQ(hitTest, static_cast<UINT>(HTCLIENT));
        EXPECT_EQ(message, static_cast<UINT>(WM_MOUSEMOVE));
        // The base class passes the question on to the parent, which is how the dialog gets to
        // choose a cursor for this label.
        if (!setsCursor) return CStatic::OnSetCursor(window, hitTest, message);
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    // Counts only moves that got past PreTranslateMessage of the dialog.
    afx_msg void OnMouseMove(UINT, CPoint) { ++moves; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLinkLikeLabel, CStatic)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

class CWatchingDialog : public CDialog {
public:
    CWatchingDialog() : CDialog(IDD_DLGABOUT) {}
    bool eatsMoves = false;
    bool setsCursorForChildren = false;
    std::vector<UINT> seen;

    // Returning TRUE stops the message before its window handles it. It is recorded first, so a
    // swallowed move still appears in seen.
    BOOL PreTranslateMessage(MSG* message) override
    {
        seen.push_back(message->message);
        return eatsMoves && message->message == WM_MOUSEMOVE;
    }

protected:
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message)
    {
        // With the flag off the dialog sets no cursor of its own and leaves the answer to the base
        // class.
        if (!setsCursorForChildren) return CDialog::OnSetCursor(window, hitTest, message);
        ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWatchingDialog, CDialog)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

class StaticControl : public ::testing::Test {
protected:
    // The label takes over the existing control before the queued events are processed, so those
    // events already meet its handlers. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create(IDD_DLGABOUT));
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(label.SubclassDlgItem(IDC_HYPERLINK, &dialog));
        widget = ControlWidget(dialog, IDC_HYPERLINK);
        ASSERT_NE(widget, nullptr);
        QApplication::processEvents();
    }
    void TearDown() override { dialog.DestroyWindow(); }
    // The event goes straight to the widget and is handled before sendEvent returns, so the tests
    // need neither a real pointer nor a wait. The point (3, 3) is in the widget's own coordinates.
    void MovePointerOver(QWidget* target)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), target->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }

    // Declared first, so it is built before the dialog and the label and destroyed after both.
    HookScope hooks;
    CWatchingDialog dialog;
    CLinkLikeLabel label;
    QWidget* widget = nullptr;
};

TEST_F(StaticControl, FontsAreDescribedSetAndMeasuredIn)
{
    LOGFONT description{};
    // A negative height asks for the character height in pixels, without the leading: -20 comes
    // back as a pixel size of 20 on the widget at the end of this test.
    description.lfHeight = -20;
    description.lfWeight = FW_BOLD;
    description.lfUnderline = TRUE;
    cadtext::CopyToBuffer(TString(_T("DejaVu Sans")), description.lfFaceName, LF_FACESIZE);
    CFont big;
    ASSERT_TRUE(big.CreateFontIndirect(&description));
    LOGFONT back{};
    ASSERT_TRUE(big.GetLogFont(&back));
    EXPECT_EQ(back.lfHeight, -20);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_EQ(back.lfItalic, 0);
    EXPECT_EQ(CString(back.lfFaceName), _T("DejaVu Sans"));

    // Before any SetFont the label has its dialog's font.
    CFont* own = label.GetFont();
    ASSERT_NE(own, nullptr);
    LOGFONT ownDescription{};
    ASSERT_TRUE(own->GetLogFont(&ownDescription));
    EXPECT_EQ(QString::fromStdString(cadtext::ToUtf8(ownDescription.lfFaceName)), WindowWidget(dialog)->font().family());
    EXPECT_EQ(label.GetFont(), own) << "the same font each time";

    CDC* dc = label.GetDC();
    ASSERT_NE(dc, nullptr);
    const CSize normal = dc->GetTextExtent(_T("Trevalo"));
    // SelectObject returns the font selected before; null stands for the window's own font, which
    // no call had selected.
    EXPECT_EQ(dc->SelectObject(&big), nullptr) << "the window's own font was selected";
    const CSize larger = dc->GetTextExtent(_T("Trevalo"));
    // The cast names the font overload, since a bare nullptr would fit the overloads for other
    // drawing objects as well.
    EXPECT_EQ(dc->SelectObject(static_cast<CFont*>(nullptr)), &big);
    EXPECT_EQ(dc->GetTextExtent(_T("Trevalo")), normal) << "null brings the window's font back";
    EXPECT_GT(larger.cx, normal.cx);
    EXPECT_GT(larger.cy, normal.cy);
    EXPECT_EQ(label.ReleaseDC(dc), 1);
    EXPECT_EQ(label.ReleaseDC(dc), 0) << "released once";

    label.SetFont(&big);
    EXPECT_EQ(label.GetFont(), CFont::FromHandle(big));
    EXPECT_TRUE(widget->font().underline());
    EXPECT_EQ(widget->font().pixelSize(), 20);
}

TEST_F(StaticControl, ItErasesItsBackgroundAndTakesItsColoursFromItself)
{
    // Grabbing renders the widget at once, which runs the erase and colour handlers. The counters
    // are tested with "at least" because showing the dialog may have painted it before.
    const QImage red = widget->grab().toImage();
    EXPECT_GE(label.erased, 1);
    EXPECT_GE(label.asked, 1);
    EXPECT_GT(CountColour(red, QColor(255, 0, 0)), 5) << "the text in the colour asked for";
    EXPECT_GT(CountColour(red, QColor(0, 0, 255)), 20) << "the erased background shows through the null brush";

    CBrush green(RGB(0, 255, 0));
    // The label keeps just the handle, so the brush object has to outlive the grab below.
    label.brush = green;
    label.textColour = RGB(0, 0, 0);
    const QImage filled = widget->grab().toImage();
    EXPECT_EQ(CountColour(filled, QColor(0, 0, 255)), 0) << "the brush covers what was erased";
    EXPECT_GT(CountColour(filled, QColor(0, 255, 0)), 20);
    EXPECT_EQ(CountColour(filled, QColor(255, 0, 0)), 0) << "and the text is black now";

    // A label nobody answers for keeps its own look: no erasing, the palette's text colour.
    CWnd* plain = dialog.GetWindow(GW_CHILD);
    // Several controls can share IDC_STATIC, so the id is not enough: the loop also wants a label
    // with text, passing over frames and pictures. If there is none it ends on null, which the
    // assertion catches.
    while (plain && !(plain->GetDlgCtrlID() == IDC_STATIC && qobject_cast<QLabel*>(cadmfc::WidgetOf(plain->m_hWnd)) &&
                      !qobject_cast<QLabel*>(cadmfc::WidgetOf(plain->m_hWnd))->text().isEmpty())) {
        plain = plain->GetNextWindow();
    }
    ASSERT_NE(plain, nullptr);
    const QImage own = cadmfc::WidgetOf(plain->m_hWnd)->grab().toImage();
    EXPECT_EQ(CountColour(own, QColor(255, 0, 0)) + CountColour(own, QColor(0, 0, 255)), 0);
}

TEST_F(StaticControl, TheWindowUnderThePointerSetsTheCursorForItselfAlone)
{
    MovePointerOver(widget);
    EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "not the whole application's";
    EXPECT_EQ(label.moves, 1) << "the move itself follows";

    // Once nobody sets one, the widget's own comes back.
    label.setsCursor = false;
    MovePointerOver(widget);
    // Qt sets this attribute while a widget has a cursor of its own, so false means the hand was
    // removed and not merely replaced by an arrow.
    EXPECT_FALSE(widget->testAttribute(Qt::WA_SetCursor));

    // A child that does not answer asks its parent.
    dialog.setsCursorForChildren = true;
    // The label still has setsCursor off from the step before, so its base class hands the
    // question to the dialog.
    MovePointerOver(widget);
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
}

TEST_F(StaticControl, TheWindowAndItsParentsSeePointerInputFirst)
{
    MovePointerOver(widget);
    ASSERT_FALSE(dialog.seen.empty());
    // Only the last entry is compared, because showing the dialog may already have recorded
    // others.
    EXPECT_EQ(dialog.seen.back(), static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(label.moves, 1);
    dialog.eatsMoves = true;
    MovePointerOver(widget);
    // The count stays at 1 from the first move; the second one ended in the dialog's
    // PreTranslateMessage.
    EXPECT_EQ(label.moves, 1) << "taken before the label saw it";
}

TEST_F(StaticControl, ToolTipsShowTheTextOfTheirTools)
{
    CToolTipCtrl tips;
    EXPECT_FALSE(tips.AddTool(&label, _T("too early"))) << "before Create";
    ASSERT_TRUE(tips.Create(&dialog));
    EXPECT_FALSE(tips.IsWindowVisible());
    // The id 1 together with the label names this tool in the UpdateTipText and GetText calls
    // below.
    ASSERT_TRUE(tips.AddTool(&label, _T("https://trevalo.example/"), nullptr, 1));
    EXPECT_EQ(tips.GetToolCount(), 1);
    EXPECT_EQ(widget->toolTip(), QStringLiteral("https://trevalo.example/"));
    const QPoint inside(2, 2);
    // This is the event Qt sends after the pointer has rested on a widget; sending it directly
    // skips the delay.
    QHelpEvent help(QEvent::ToolTip, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("https://trevalo.example/"));
    QToolTip::hideText();

    tips.UpdateTipText(_T("https://trevalo.example/new"), &label, 1);
    CString text;
    tips.GetText(text, &label, 1);
    EXPECT_EQ(text, _T("https://trevalo.example/new"));
    EXPECT_EQ(widget->toolTip(), QStringLiteral("https://trevalo.example/new"));
    // Switching off clears the tip on the widget but not the control's own copy, so switching on
    // again can restore it.
    tips.Activate(FALSE);
    EXPECT_TRUE(widget->toolTip().isEmpty());
    tips.Activate(TRUE);
    EXPECT_FALSE(widget->toolTip().isEmpty());
    tips.DestroyWindow();
    EXPECT_TRUE(widget->toolTip().isEmpty()) << "gone with the control";
    EXPECT_EQ(tips.GetToolCount(), 0);
}

TEST(StockObjects, StayWhateverIsDeletedAndTheNullBrushPaintsNothing)
{
    // This test has no fixture to do it, and fonts need the application object to exist.
    cadmfc::EnsureGuiApplication();
    const HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
    ASSERT_NE(hollow, nullptr);
    EXPECT_EQ(GetStockObject(NULL_BRUSH), hollow) << "made once";
    // Deleting a stock object reports success and leaves it in place, as the next line confirms by
    // getting the same handle.
    EXPECT_TRUE(DeleteObject(hollow));
    EXPECT_EQ(GetStockObject(NULL_BRUSH), hollow);
    const HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    LOGFONT description{};
    // The result is the number of bytes written, so a full LOGFONT gives its size and an object of
    // the wrong kind gives 0.
    EXPECT_EQ(GetObject(font, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(GetObject(hollow, sizeof description, &description), 0) << "a brush is no font";
    EXPECT_EQ(GetStockObject(999), nullptr);
    CFont view;
    ASSERT_TRUE(view.Attach(font));
    // Detaching gives the handle back, so the destructor of view has nothing to delete.
    EXPECT_EQ(view.Detach(), font);
}

}  // namespace
