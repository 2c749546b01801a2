// The palette's columns: each as wide as its longest entry and its heading, whole, and together as
// wide as the list, sharing whatever width the user drags the palette to.
#include "PlugInWindowFixture.h"
#include "ScriptedInput.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <vector>

using namespace hostwindow;

namespace {

class PaletteColumns : public PlugInInHostWindow {
protected:
    void SetUp() override
    {
        PlugInInHostWindow::SetUp();
        window->resize(1400, 800);
        QApplication::processEvents();
        const QString samples = QStringLiteral(DWGDELTA_SOURCE_DIR "/samples/");
        ScriptedInput input(window->commandLine(),
                            {{QStringLiteral("drawing 1"), [&] { window->commandLine()->reply(samples + "plan-rev1.dxf"); }},
                             {QStringLiteral("drawing 2"), [&] { window->commandLine()->reply(samples + "plan-rev2.dxf"); }}});
        window->runCommandLine(QStringLiteral("-CMPDWG"));
        ASSERT_TRUE(input.finished());
        QApplication::processEvents();
        palette = Palette(window.get());
        ASSERT_TRUE(palette && palette->isVisible());
        list = palette->findChild<QTreeWidget*>();
        ASSERT_NE(list, nullptr);
    }
    // What each column needs to show its texts whole: the widest of its cells and its heading,
    // with the margins the view's style draws them in.
    std::vector<int> Needs() const
    {
        const QFontMetrics cells(list->font()), headings(list->header()->font());
        const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        std::vector<int> needs;
        for (int column = 0; column < list->columnCount(); ++column) {
            int need = headings.horizontalAdvance(list->headerItem()->text(column)) + 2 * margin;
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                need = std::max(need, cells.horizontalAdvance(list->topLevelItem(row)->text(column)) + margin);
            }
            needs.push_back(need);
        }
        return needs;
    }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (int column = 0; column < list->columnCount(); ++column) widths.push_back(list->columnWidth(column));
        return widths;
    }
    // The columns together fill the list, short of the room a vertical scroll bar takes.
    void ExpectTheColumnsFillTheList(const char* when) const
    {
        int sum = 0;
        for (int width : Widths()) sum += width;
        const int viewport = list->viewport()->width();
        const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        EXPECT_LE(sum, viewport) << when;
        EXPECT_GE(sum, viewport - scrollBar - 2) << when;
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << when;
    }
    // Drags the separator left of the palette by the pixels given (to the left: wider).
    void DragPaletteEdge(int pixels)
    {
        const QPoint edge = palette->mapTo(window.get(), QPoint(0, palette->height() / 2)) - QPoint(2, 0);
        QWindow* screenWindow = window->windowHandle();
        QTest::mouseMove(screenWindow, edge);
        QTest::mousePress(screenWindow, Qt::LeftButton, {}, edge);
        QTest::mouseMove(screenWindow, edge + QPoint(pixels / 2, 0));
        QTest::mouseMove(screenWindow, edge + QPoint(pixels, 0));
        QTest::mouseRelease(screenWindow, Qt::LeftButton, {}, edge + QPoint(pixels, 0));
        QApplication::processEvents();
    }
    QImage Picture(const QString& name) const
    {
        const QImage picture = screen::Grab(palette);
        picture.save(ScreenshotPath(name));
        return picture;
    }

    QDockWidget* palette = nullptr;
    QTreeWidget* list = nullptr;
};

TEST_F(PaletteColumns, EachColumnShowsItsLongestEntryWholeAndTheyShareTheWidthTheUserGives)
{
    // At first show the list has room for all: no entry is cut ("LWPOLYLINE", "DIMENSION").
    const std::vector<int> needs = Needs();
    std::vector<int> widths = Widths();
    ASSERT_EQ(widths.size(), 3u);
    for (size_t column = 0; column < 3; ++column) EXPECT_GE(widths[column], needs[column]) << "column " << column;
    ExpectTheColumnsFillTheList("at first show");
    Picture(QStringLiteral("palette-columns"));

    // Wider: every column grows, in proportion to what it needs.
    const std::vector<int> before = widths;
    DragPaletteEdge(-200);
    widths = Widths();
    for (size_t column = 0; column < 3; ++column) EXPECT_GT(widths[column], before[column]) << "column " << column;
    EXPECT_NEAR(static_cast<double>(widths[1]) / widths[2], static_cast<double>(before[1]) / before[2], 0.05);
    ExpectTheColumnsFillTheList("wider");
    Picture(QStringLiteral("palette-columns-wider"));

    // Narrower than they need: they share what there is, none left out, the list still unscrolled
    // sideways.
    DragPaletteEdge(palette->width() - 180);
    widths = Widths();
    ASSERT_LT(widths[0] + widths[1] + widths[2], needs[0] + needs[1] + needs[2]) << "narrower than the columns need";
    for (size_t column = 0; column < 3; ++column) EXPECT_GT(widths[column], 0) << "column " << column;
    ExpectTheColumnsFillTheList("narrow");
    Picture(QStringLiteral("palette-columns-narrow"));
}

}  // namespace
