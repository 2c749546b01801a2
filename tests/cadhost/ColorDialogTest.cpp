// The host's colour dialog (acedSetColorDialog) in the host window: its cells in the palette's
// colours, picking by click or by number, ByLayer and ByBlock only where meta colours are allowed,
// and what a refused number and Cancel leave.
#include "PlugInDialogFixture.h"

#include <aced.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

using namespace hostwindow;

namespace {

// The search covers every descendant, so the cells may sit at any depth of the layout. The match
// is on the whole text: 4 does not find 42. A missing cell gives null, which the callers count or
// assert on.
QAbstractButton* Cell(QWidget* dialog, int index)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text() == QString::number(index)) return button;
    }
    return nullptr;
}

QPushButton* ButtonNamed(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // text() returns a copy, so stripping the mnemonic marker here leaves the button's own
        // caption alone.
        if (button->text().remove(u'&') == text) return button;
    }
    return nullptr;
}

QColor PaletteColour(int index)
{
    const unsigned long colour = acedGetRGB(index);
    // The packed value holds red in the lowest byte, then green, then blue: 0xFF7F00 becomes red
    // 0, green 127, blue 255.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void TypeNumber(QWidget* dialog, const QString& text)
{
    QLineEdit* box = dialog->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    // Deleting is a step of its own because typing an empty text sends no key at all, and the old
    // number would then stay in the box.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

class ColorDialog : public HostWindowTest {
protected:
    // Shows the dialog; the step sees it as the user does and ends it.
    bool Show(int& color, bool allowMeta, const std::function<void(QWidget*)>& step)
    {
        // The script goes on counting over all dialogs of a test, and one test calls this four
        // times, so only the growth by one proves that this call showed a dialog.
        const size_t before = script.shown.size();
        // Capturing the step by reference works because the dialog runs, and ends, inside the call
        // below.
        script.On(kColorDialog, [&](CDialog& dialog) { step(cadmfc::WidgetOf(dialog.m_hWnd)); });
        const bool chosen = acedSetColorDialog(color, allowMeta, 1);
        EXPECT_EQ(script.shown.size(), before + 1);
        return chosen;
    }
    DialogScript script;
};

TEST_F(ColorDialog, ItsCellsShowThePaletteAndAClickPicksOne)
{
    int color = 5;
    const bool chosen = Show(color, false, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), QStringLiteral("5")) << "the colour it was given";
        int cells = 0;
        // Each cell found adds 1, so a single missing number leaves the sum under 255.
        for (int index = 1; index <= 255; ++index) cells += Cell(dialog, index) != nullptr;
        EXPECT_EQ(cells, 255);
        for (int index : {1, 5, 42, 130, 249, 250, 255}) {
            QAbstractButton* cell = Cell(dialog, index);
            ASSERT_NE(cell, nullptr) << index;
            const QImage picture = cell->grab().toImage();
            // Three spots of a cell are sampled: the centre for its fill, pixel (0, 0) for the
            // frame, and (1, 1), just inside the frame, for the ring.
            EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), PaletteColour(index)) << index;
            EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black)) << "framed";
        }
        // The chosen cell is ringed.
        const QImage ringed = Cell(dialog, 5)->grab().toImage();
        EXPECT_EQ(ringed.pixelColor(1, 1), QColor(Qt::white));
        // A neighbour that was not chosen has its own colour where the ring would be, so the white
        // of cell 5 is no general border.
        EXPECT_EQ(Cell(dialog, 6)->grab().toImage().pixelColor(1, 1), PaletteColour(6));

        Cell(dialog, 42)->click();
        EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), QStringLiteral("42"));
        bool named = false;
        for (QLabel* label : dialog->findChildren<QLabel*>()) named |= label->text() == QStringLiteral("Index color: 42");
        EXPECT_TRUE(named);
        // The ring has to follow the click, not stay with the colour the dialog was opened with.
        EXPECT_EQ(Cell(dialog, 42)->grab().toImage().pixelColor(1, 1), QColor(Qt::white));
        EXPECT_FALSE(ButtonNamed(dialog, QStringLiteral("ByLayer"))->isEnabled()) << "no meta colours asked for";
        EXPECT_FALSE(ButtonNamed(dialog, QStringLiteral("ByBlock"))->isEnabled());
        ButtonNamed(dialog, QStringLiteral("OK"))->click();
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(color, 42);
}

TEST_F(ColorDialog, CancelLeavesTheColourAsItWas)
{
    int color = 3;
    EXPECT_FALSE(Show(color, false, [&](QWidget* dialog) {
        // Another cell is chosen first, so that a dialog writing its choice back before OK would
        // leave 200 instead of 3.
        Cell(dialog, 200)->click();
        ButtonNamed(dialog, QStringLiteral("Cancel"))->click();
    }));
    EXPECT_EQ(color, 3);
}

TEST_F(ColorDialog, ANumberOutsideTheOffersIsRefusedAndTheDialogStays)
{
    // A reference, so the messages added while the dialog runs are seen afterwards.
    const std::vector<std::string>& messages = script.messages;
    int color = 256;  // by layer, which is not offered here
    const bool chosen = Show(color, false, [&](QWidget* dialog) {
        EXPECT_TRUE(dialog->findChild<QLineEdit*>()->text().isEmpty()) << "no colour of the offer chosen yet";
        // With meta colours off, 0 and 256 are refused as numbers just as the two words are, in
        // either case of letters. The empty text is refused too.
        for (const char* typed : {"0", "256", "BYLAYER", "byblock", "300", "-1", "12a", ""}) {
            TypeNumber(dialog, QString::fromUtf8(typed));
            ButtonNamed(dialog, QStringLiteral("OK"))->click();
            EXPECT_TRUE(dialog->isVisible()) << typed;
        }
        // Blanks around a number are accepted, and this OK ends the dialog.
        TypeNumber(dialog, QStringLiteral(" 7 "));
        ButtonNamed(dialog, QStringLiteral("OK"))->click();
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(color, 7);
    // One message for each of the eight refused entries and none for the accepted one.
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_EQ(messages[0], "Please enter a color number from 1 to 255.");
}

TEST_F(ColorDialog, MetaColoursWhereAllowed)
{
    // The first two rows start from one meta colour and click the button of the other. The last
    // two start from 9 and type: a lower-case word gives 256, and the number 0 counts as by block.
    const struct {
        int start;
        QString startText;
        std::function<void(QWidget*)> pick;
        int chosen;
    } cases[] = {
        {256, QStringLiteral("BYLAYER"), [](QWidget* d) { ButtonNamed(d, QStringLiteral("ByBlock"))->click(); }, 0},
        {0, QStringLiteral("BYBLOCK"), [](QWidget* d) { ButtonNamed(d, QStringLiteral("ByLayer"))->click(); }, 256},
        {9, QStringLiteral("9"), [](QWidget* d) { TypeNumber(d, QStringLiteral("bylayer")); }, 256},
        {9, QStringLiteral("9"), [](QWidget* d) { TypeNumber(d, QStringLiteral("0")); }, 0},
    };
    for (const auto& c : cases) {
        int color = c.start;
        EXPECT_TRUE(Show(color, true, [&](QWidget* dialog) {
            EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), c.startText);
            c.pick(dialog);
            ButtonNamed(dialog, QStringLiteral("OK"))->click();
        }));
        // The result is a plain number in either way of picking: 256 for by layer, 0 for by block.
        EXPECT_EQ(color, c.chosen) << c.startText.toStdString();
    }
}

}  // namespace
