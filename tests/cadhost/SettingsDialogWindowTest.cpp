// The Settings dialog, reached from CMPDWG's "Options..." with the real module: the eight keys it
// reads at opening and writes on OK, the colour buttons and the host's colour dialog behind them.
#include "PlugInDialogFixture.h"

#include <QAbstractButton>
#include <QPushButton>

using namespace hostwindow;

namespace {

constexpr int kOptions = 252;
// The order matters: the stored-values test pairs this array index by index with its list of
// expected check states.
constexpr int kIgnoreBoxes[] = {236, 237, 238, 239, 240};  // layer, text height, z-axis, colour, linetype
constexpr int kColorDelete = 241;
constexpr int kColorModify = 242;
constexpr int kColorAdd = 243;

// Turns a palette number into the colour a swatch should have. The packed value holds red in its
// lowest byte, then green, then blue, so 0x0000FF gives (255, 0, 0).
QColor PaletteColour(int index)
{
    const unsigned long colour = acedGetRGB(index);
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// A swatch as it is drawn: a black frame, inside it one colour and nothing else.
void ExpectSwatch(const CDialog& dialog, int id, const QColor& colour)
{
    const QImage picture = Control(dialog, id)->grab().toImage();
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black)) << id;
    EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1), QColor(Qt::black)) << id;
    // Counts mismatching pixels, each comparison adding 0 or 1. The loops skip the outermost pixel
    // on every side, which is the black frame, so a single pixel of caption or focus mark inside
    // it fails the check.
    int other = 0;
    for (int y = 1; y < picture.height() - 1; ++y) {
        for (int x = 1; x < picture.width() - 1; ++x) other += picture.pixelColor(x, y) != colour;
    }
    EXPECT_EQ(other, 0) << "swatch " << id << ": only its colour, no caption, no focus mark";
}

// Picks a colour in the host's colour dialog by its number; none: cancels it.
DialogScript::Handler PickColour(std::optional<int> index, std::string* startedWith = nullptr)
{
    // Captured by value because the handler runs after this function has returned. The string
    // behind startedWith belongs to the caller and must live until the dialog has been shown.
    return [index, startedWith](CDialog& colours) {
        QWidget* widget = cadmfc::WidgetOf(colours.m_hWnd);
        if (startedWith) *startedWith = widget->findChild<QLineEdit*>()->text().toStdString();
        for (QPushButton* button : widget->findChildren<QPushButton*>()) {
            // The mnemonic mark is stripped so that "By&Layer" would match as well. A ByLayer or
            // ByBlock button may exist as long as it is disabled.
            const QString text = button->text().remove(u'&');
            if ((text == QStringLiteral("ByLayer") || text == QStringLiteral("ByBlock")) && button->isEnabled()) {
                ADD_FAILURE() << "meta colours offered";
            }
        }
        if (index) {
            // The palette cells are found by their text, the colour number itself; clicking one
            // selects it, and the command sent below closes the dialog.
            for (QAbstractButton* cell : widget->findChildren<QAbstractButton*>()) {
                if (cell->text() == QString::number(*index)) cell->click();
            }
        }
        colours.SendMessage(WM_COMMAND, MAKEWPARAM(index ? IDOK : IDCANCEL, BN_CLICKED), 0);
    };
}

class SettingsDialog : public PlugInDialogTest {
protected:
    // Opens the Settings dialog from the main dialog, which is then cancelled.
    void OpenSettings(const DialogScript::Handler& handler)
    {
        // Both handlers are registered before Run starts the command. The click on Options opens
        // Settings, whose handler plays while that click is still being processed; the cancel of
        // the main dialog comes after it.
        script.On(kCompareDialog, [&](CDialog& dialog) {
            Click(dialog, kOptions);
            Click(dialog, IDCANCEL);
        });
        script.On(kSettingsDialog, handler);
        Run(QStringLiteral("CMPDWG"));
    }
    DialogScript script;
};

TEST_F(SettingsDialog, FirstUseShowsTheDefaultsAndOkWritesAllEightKeys)
{
    OpenSettings([&](CDialog& dialog) {
        EXPECT_EQ(Caption(dialog), QStringLiteral("Settings"));
        for (int box : kIgnoreBoxes) EXPECT_FALSE(IsChecked(dialog, box)) << box;
        ExpectSwatch(dialog, kColorDelete, Qt::red);
        ExpectSwatch(dialog, kColorModify, Qt::yellow);
        ExpectSwatch(dialog, kColorAdd, Qt::green);
        Click(dialog, IDOK);
    });
    // Comparing the whole file also fixes the section header, the order of the keys and the
    // presence of ISDIR, for which no control is checked here. Colours 1, 2 and 3 are the red,
    // yellow and green seen above.
    EXPECT_EQ(fixtures::ReadBytes(SettingsPath()),
              "[CMP]\nISDIR=0\nLAYER=0\nTEXTHEIGHT=0\nZAXIS=0\nCOLOR=0\nLINETYPE=0\nCOLORDELETE=1\nCOLORMODIFY=2\nCOLORADD=3\n");
}

TEST_F(SettingsDialog, StoredValuesOpenAsTheyAreAndFlagsGoBackAsZeroOrOne)
{
    WriteSettings("ISDIR=0\nlayer=7\nTEXTHEIGHT=0\nZAXIS=1\nCOLOR=-2\nLINETYPE=x\nCOLORDELETE=30\nCOLORMODIFY=250\nCOLORADD=300\n");
    OpenSettings([&](CDialog& dialog) {
        // In the order of kIgnoreBoxes: 7, 1 and -2 are nonzero and open checked, while 0 and the
        // non-numeric "x" open clear.
        const bool expected[] = {true, false, true, true, false};
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(IsChecked(dialog, kIgnoreBoxes[i]), expected[i]) << kIgnoreBoxes[i];
        ExpectSwatch(dialog, kColorDelete, PaletteColour(30));
        ExpectSwatch(dialog, kColorModify, PaletteColour(250));
        ExpectSwatch(dialog, kColorAdd, Qt::green);  // 300 is off the palette: the default, as the drawing takes it
        // Toggles the text height box, which opened clear, so its key goes from 0 to 1 while the
        // other flags are only normalised: 7 and -2 become 1, "x" becomes 0.
        Click(dialog, kIgnoreBoxes[1]);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(Setting("layer"), "1") << "a key written by hand in lower case is found and kept in its place";
    EXPECT_EQ(Setting("TEXTHEIGHT"), "1");
    EXPECT_EQ(Setting("ZAXIS"), "1");
    EXPECT_EQ(Setting("COLOR"), "1");
    EXPECT_EQ(Setting("LINETYPE"), "0");
    EXPECT_EQ(Setting("COLORADD"), "3") << "OK writes the colour the swatch showed";
    // The search is case-sensitive, so the lower-case key kept in the file does not match it.
    EXPECT_EQ(fixtures::ReadBytes(SettingsPath()).find("LAYER"), std::string::npos) << "no second LAYER key";
}

// A stored colour that is no colour of the palette opens as the status's default, the colour the
// comparison recolours with and the report's legend shows; a colour of the palette opens as it is.
TEST_F(SettingsDialog, AColourOutsideThePaletteOpensAsTheDefaultTheDrawingTakes)
{
    // The values 0 and 256 lie just outside the accepted range and 255 is its upper end; "+8"
    // shows that a leading sign is read as part of the number.
    struct Case {
        const char* value;
        int deleted, modified, added;
    } cases[] = {
        {"300", 1, 2, 3}, {"0", 1, 2, 3}, {"-1", 1, 2, 3}, {"256", 1, 2, 3}, {"red", 1, 2, 3},
        {"255", 255, 255, 255}, {"+8", 8, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("colour \"") + c.value + "\"");
        const std::string value = c.value;
        // All three keys get the same text, so a rejected value must fall back to a different
        // default for each status: 1, 2 and 3.
        WriteSettings("COLORDELETE=" + value + "\nCOLORMODIFY=" + value + "\nCOLORADD=" + value + "\n");
        OpenSettings([&](CDialog& dialog) {
            ExpectSwatch(dialog, kColorDelete, PaletteColour(c.deleted));
            ExpectSwatch(dialog, kColorModify, PaletteColour(c.modified));
            ExpectSwatch(dialog, kColorAdd, PaletteColour(c.added));
            Click(dialog, IDOK);
        });
        EXPECT_EQ(Setting("COLORDELETE"), std::to_string(c.deleted));
        EXPECT_EQ(Setting("COLORMODIFY"), std::to_string(c.modified));
        EXPECT_EQ(Setting("COLORADD"), std::to_string(c.added));
    }
}

TEST_F(SettingsDialog, AColourPickedThenCancelLeavesTheFileAsItWas)
{
    WriteSettings("COLORMODIFY=4\n");
    std::string startedWith;
    QWidget* settings = nullptr;
    QWidget* colourOwner = nullptr;
    // The owner is noted while the colour dialog is still open. Afterwards the two widget pointers
    // are only compared, not dereferenced.
    script.On(kColorDialog, [&](CDialog& colours) {
        colourOwner = cadmfc::WidgetOf(colours.m_hWnd)->parentWidget();
        PickColour(5, &startedWith)(colours);
    });
    OpenSettings([&](CDialog& dialog) {
        settings = cadmfc::WidgetOf(dialog.m_hWnd);
        Click(dialog, kColorModify);
        ExpectSwatch(dialog, kColorModify, PaletteColour(5));
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(colourOwner, settings) << "the colour dialog is owned by the Settings dialog, over it";
    EXPECT_EQ(startedWith, "4") << "the button's colour, offered first";
    // Taken after the first cancel, as the reference for the second opening; the stored 4 is
    // checked separately on the next line.
    const std::string before = fixtures::ReadBytes(SettingsPath());
    EXPECT_EQ(Setting("COLORMODIFY"), "4");

    // The next opening shows the stored colour.
    OpenSettings([&](CDialog& dialog) {
        ExpectSwatch(dialog, kColorModify, PaletteColour(4));
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(fixtures::ReadBytes(SettingsPath()), before);
}

TEST_F(SettingsDialog, ACancelledColourDialogKeepsTheSwatchAndAPickedColourIsWrittenOnOk)
{
    // Two handlers for the same dialog are used up in order, one per opening: the first cancels
    // for the delete button, the second picks 140 for the add button.
    script.On(kColorDialog, PickColour(std::nullopt));
    script.On(kColorDialog, PickColour(140));
    OpenSettings([&](CDialog& dialog) {
        Click(dialog, kColorDelete);
        ExpectSwatch(dialog, kColorDelete, Qt::red);
        Click(dialog, kColorAdd);
        ExpectSwatch(dialog, kColorAdd, PaletteColour(140));
        Click(dialog, IDOK);
    });
    EXPECT_EQ(Setting("COLORDELETE"), "1");
    EXPECT_EQ(Setting("COLORADD"), "140");
    // The order of opening, with the colour dialog listed twice because the cancelled one counts
    // too.
    EXPECT_EQ(script.shown, (std::vector<UINT>{kCompareDialog, kSettingsDialog, kColorDialog, kColorDialog}));
}

}  // namespace
