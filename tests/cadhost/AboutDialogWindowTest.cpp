// CMPABOUT's About box in the host window with the real module: what it shows, the link's look
// under the pointer, and what a click on it opens or says, through a desktop of the test's own.
#include "PlugInDialogFixture.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

using namespace hostwindow;

namespace {

// Each test gives the script a handler for a dialog, runs a command, and lets the handler look,
// click and close the box while it is open. What a click led to is read afterwards, from the
// messages the script recorded and the calls the fake desktop logged. The number given to
// AddOpener steers the outcome: 0 makes the link visited, 2 and 4 end in a message, and 3 passes
// the link on to the desktop's browser. The link's state is judged by its painted pixels as well
// as its font.
constexpr int kText = 257;
constexpr int kLink = 261;
const char* const kUrl = "https://trevalo.example/zad-idurazu/";

// The colours must stay well apart for Ink to tell them from each other. The closest two, link and
// visited, differ by 85 + 26 + 99 = 210 over the three channels, far beyond its tolerance of 40.
const QColor kLinkColour(0, 0, 238);
const QColor kVisitedColour(85, 26, 139);
const QColor kHoverColour(255, 0, 0);

// Pixels near the colour (text is smoothed at its edges).
int Ink(QWidget* widget, const QColor& colour)
{
    // Grabbing renders the widget itself, so a window lying over it does not matter.
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Against the link colour, (10, 10, 230) differs by 10 + 10 + 8 = 28 and counts; an
            // edge pixel half mixed with white, (128, 128, 247), differs by 265 and does not.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) + std::abs(pixel.blue() - colour.blue()) < 40) ++count;
        }
    }
    return count;
}

// Keeps handling events while the time passes, so that timers fire and repaints happen; a plain
// sleep would freeze the dialog under test.
void Wait(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Adds the link's helpers and one script per test. What the script records starts empty with each
// test but adds up over several runs within one.
class AboutDialog : public PlugInDialogTest {
protected:
    QLabel* Link(CDialog& dialog) { return qobject_cast<QLabel*>(Control(dialog, kLink)); }
    // Does both halves of a move: setPos changes what QCursor::pos() reports but leaves it to the
    // platform whether an event arrives, and the sent event alone would leave the cursor where it
    // was. Both use the same point, (2, 2) inside the target.
    void MovePointerOnto(QWidget* target)
    {
        const QPoint inside = target->mapToGlobal(QPoint(2, 2));
        QCursor::setPos(inside);
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    // The assertion leaves only this helper, not the handler that called it, which goes on with
    // its next line.
    void ClickLink(CDialog& dialog)
    {
        QLabel* link = Link(dialog);
        ASSERT_NE(link, nullptr);
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    }

    DialogScript script;
};

TEST_F(AboutDialog, ShowsTheProductAndTheLinkWithItsUrlAsTip)
{
    // The handler has to be in place before Run, since the box is worked on while the command is
    // still running.
    script.On(kAboutDialog, [&](CDialog& dialog) {
        EXPECT_EQ(Caption(dialog), QStringLiteral("About"));
        const std::string text = TextOf(dialog, kText);
        EXPECT_NE(text.find("CMPDWG"), std::string::npos) << text;
        auto* box = qobject_cast<QPlainTextEdit*>(Control(dialog, kText));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isReadOnly());
        QLabel* link = Link(dialog);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->text(), QStringLiteral("Trevalo"));
        EXPECT_EQ(link->toolTip(), QString::fromLatin1(kUrl));
        EXPECT_FALSE(link->font().underline()) << "underlined only under the pointer";
        // More than 5 pixels rather than an exact count, because the number of fully coloured
        // pixels depends on the font and its smoothing.
        EXPECT_GT(Ink(link, kLinkColour), 5);
        // Fitted to its text: no wider than the text in the underlined font, nor than its template.
        QFont underlined = link->font();
        // Measured with the underline on, since hovering switches to that font and the label must
        // fit it as well; 2 pixels are left for rounding.
        underlined.setUnderline(true);
        EXPECT_LE(link->width(), QFontMetrics(underlined).horizontalAdvance(link->text()) + 2);
        Click(dialog, IDOK);
    });
    Run(QStringLiteral("CMPABOUT"));
    EXPECT_EQ(script.shown, (std::vector<UINT>{kAboutDialog}));
}

TEST_F(AboutDialog, ThePointerOnTheLinkTurnsItRedAndUnderlinedUntilItLeaves)
{
    // Set up before the dialog opens, for the click at the end of the handler.
    desktop->AddOpener(0);
    script.On(kAboutDialog, [&](CDialog& dialog) {
        QLabel* link = Link(dialog);
        ASSERT_NE(link, nullptr);
        MovePointerOnto(link);
        QApplication::processEvents();
        EXPECT_TRUE(link->font().underline());
        EXPECT_GT(Ink(link, kHoverColour), 5);
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        // Longer than the tenth of a second in which the look is dropped once the pointer is gone,
        // so a look that faded by time alone would show here.
        Wait(250);
        EXPECT_TRUE(link->font().underline()) << "still on it";

        // Off the link: within about a tenth of a second, the normal font and the link colour.
        QCursor::setPos(Control(dialog, IDOK)->mapToGlobal(QPoint(3, 3)));
        // The test sends the link no event this time; moving the cursor away has to be enough. The
        // wait is about three times what the change needs.
        Wait(300);
        EXPECT_FALSE(link->font().underline());
        EXPECT_EQ(Ink(link, kHoverColour), 0);
        EXPECT_GT(Ink(link, kLinkColour), 5);

        // Opened: the visited colour, and the hover look again when the pointer comes back.
        ClickLink(dialog);
        QApplication::processEvents();
        EXPECT_GT(Ink(link, kVisitedColour), 5);
        EXPECT_EQ(Ink(link, kLinkColour), 0);
        Click(dialog, IDOK);
    });
    Run(QStringLiteral("CMPABOUT"));
    EXPECT_EQ(desktop->Calls("xdg-open"), (std::vector<std::vector<std::string>>{{kUrl}})) << "the URL as one argument";
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(AboutDialog, ALinkThatCannotBeOpenedSaysWhyAndIsNotVisited)
{
    const std::string first = "Unable to open hyperlink:\n\n";
    // Each case is a desktop and the message it must lead to. With 2 or 4 the opener's answer
    // settles the text; with 3 the browser named by the desktop is tried, and its failure to start
    // gives the text instead.
    const struct {
        const char* what;
        std::function<void(fixtures::FakeDesktop&)> desktop;
        std::string text;
    } cases[] = {
        {"the opener does not know the link", [](fixtures::FakeDesktop& d) { d.AddOpener(2); }, "The specified file was not found."},
        {"no desktop at all", [](fixtures::FakeDesktop&) {},
         "There is no application associated\nwith the given filename extension."},
        {"the opener fails otherwise", [](fixtures::FakeDesktop& d) { d.AddOpener(4); },
         "The filename association is\nincomplete or invalid."},
        // The shell failed; the desktop's browser is named but cannot be started.
        {"the browser is missing",
         [](fixtures::FakeDesktop& d) {
             d.AddOpener(3);
             d.AddMimeAnswer("gone.desktop");
             // The answer and its entry both exist, so the lookup succeeds and only starting the
             // program fails.
             d.AddDesktopEntry("gone.desktop", "[Desktop Entry]\nType=Application\nExec=no-such-browser %u\n");
         },
         "The specified file was not found."},
        {"the browser is no program",
         [&](fixtures::FakeDesktop& d) {
             d.AddOpener(3);
             d.AddMimeAnswer("plain.desktop");
             // The length is given explicitly: three bytes and the seven letters of "garbage". The
             // \x02 escape ends there because g is no hex digit. The file is then made executable,
             // so that its contents are what stops it, not its permissions.
             fixtures::WriteBytes(d.Bin() + "/plain-browser", std::string("\x7f\x01\x02garbage", 10));
             ::chmod((d.Bin() + "/plain-browser").c_str(), 0755);
             d.AddDesktopEntry("plain.desktop", "[Desktop Entry]\nType=Application\nExec=plain-browser %U\n");
         },
         "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory and desktop for every case, so an opener or entry left by an earlier
        // case cannot answer for this one.
        fixtures::ScratchDir own;
        fixtures::FakeDesktop desktopOfTheCase(own);
        c.desktop(desktopOfTheCase);
        // The script outlives the loop, and exactly one message is expected from each case.
        script.messages.clear();
        script.On(kAboutDialog, [&](CDialog& dialog) {
            ClickLink(dialog);
            QApplication::processEvents();
            EXPECT_GT(Ink(Link(dialog), kLinkColour), 5) << "not visited";
            Click(dialog, IDOK);
        });
        Run(QStringLiteral("CMPABOUT"));
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0], first + c.text);
        EXPECT_EQ(script.messageTypes[0], static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
}

TEST_F(AboutDialog, AFailedClickAfterASuccessfulOneClearsTheVisitedColour)
{
    desktop->AddOpener(0);
    script.On(kAboutDialog, [&](CDialog& dialog) {
        ClickLink(dialog);
        QApplication::processEvents();
        EXPECT_GT(Ink(Link(dialog), kVisitedColour), 5);
        // Changed while the dialog stays open, so the second click of the same link meets a
        // failing opener.
        desktop->AddOpener(2);
        ClickLink(dialog);
        QApplication::processEvents();
        // The failure takes back the earlier success: no visited pixel is left and the link colour
        // returns.
        EXPECT_EQ(Ink(Link(dialog), kVisitedColour), 0);
        EXPECT_GT(Ink(Link(dialog), kLinkColour), 5);
        Click(dialog, IDOK);
    });
    Run(QStringLiteral("CMPABOUT"));
    EXPECT_EQ(script.messages, (std::vector<std::string>{"Unable to open hyperlink:\n\nThe specified file was not found."}));
    // Both clicks reached an opener; only the second produced the message above.
    EXPECT_EQ(desktop->Calls("xdg-open").size(), 2u);
}

TEST_F(AboutDialog, TheDesktopsBrowserTakesTheLinkWhenTheShellCannot)
{
    // Four things make the chain: an opener that answers 3, the desktop's answer naming an entry,
    // the program, and the entry whose Exec line starts it.
    desktop->AddOpener(3);
    desktop->AddMimeAnswer("browser.desktop");
    desktop->AddProgram("browser");
    desktop->AddDesktopEntry("browser.desktop", "[Desktop Entry]\nType=Application\nExec=browser --new-window \"%u\" --last\n");
    script.On(kAboutDialog, [&](CDialog& dialog) {
        ClickLink(dialog);
        QApplication::processEvents();
        // Gives the started browser time to log its arguments, which are read after the run.
        Wait(200);
        EXPECT_GT(Ink(Link(dialog), kVisitedColour), 5);
        Click(dialog, IDOK);
    });
    Run(QStringLiteral("CMPABOUT"));
    EXPECT_TRUE(script.messages.empty());
    // Cut before the quoted placeholder; what followed it is gone, the URL comes in its place.
    EXPECT_EQ(desktop->Calls("browser"), (std::vector<std::vector<std::string>>{{"--new-window", kUrl}}));
}

TEST_F(AboutDialog, TheMenuItemAndTheCompareDialogsButtonShowIt)
{
    script.On(kAboutDialog, [](CDialog& dialog) { Click(dialog, IDOK); });
    QAction* item = nullptr;
    for (QAction* action : window->menuBar()->actions()) {
        // The title is compared without its & mnemonic mark. Top-level actions that have no menu
        // are passed over before menu() is used.
        if (!action->menu() || action->text().remove(u'&') != QStringLiteral("Trevalo")) continue;
        for (QAction* entry : action->menu()->actions()) {
            if (entry->text() == QStringLiteral("Trevalo Cmp - About")) item = entry;
        }
    }
    // Stops here if the entry was not found, as the next line would use a null pointer.
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();

    // Control 267 brings up the About box over this dialog. The About handler closes that one, and
    // only then does Cancel close the Compare dialog.
    script.On(kCompareDialog, [](CDialog& dialog) {
        Click(dialog, 267);
        Click(dialog, IDCANCEL);
    });
    script.On(kAboutDialog, [](CDialog& dialog) { Click(dialog, IDOK); });
    Run(QStringLiteral("CMPDWG"));
    // The order tells the two ways apart: About alone from the menu, then Compare with About
    // opened from inside it.
    EXPECT_EQ(script.shown, (std::vector<UINT>{kAboutDialog, kCompareDialog, kAboutDialog}));
}

}  // namespace
