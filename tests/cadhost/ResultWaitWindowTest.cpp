// The host never looks idle between the wait window's end and the result on the screen: the wait
// cursor stays up and a line on the command line says the result drawings are being opened, and
// both result windows are drawn before the command ends, all while the host processes no input.
#include "PlugInWindowFixture.h"
#include "ScriptedInput.h"

#include <render/AciPalette.h>

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QScreen>

#include <algorithm>

#include <vector>

using namespace hostwindow;

namespace {

const QString kOpeningLine = QStringLiteral("Opening the result drawings, please wait...");

// Every paint of a drawing window: whether the wait cursor was up and the line printed then.
class PaintWatch : public QObject {
public:
    struct Paint {
        QObject* view;
        bool waitCursor;
        bool linePrinted;
    };
    explicit PaintWatch(CommandLineWidget* commandLine) : m_commandLine(commandLine) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<DrawingView*>(watched)) {
            const QCursor* cursor = QApplication::overrideCursor();
            paints.push_back({watched, cursor && cursor->shape() == Qt::WaitCursor,
                              m_commandLine->history()->toPlainText().contains(kOpeningLine)});
        }
        return false;
    }

private:
    CommandLineWidget* m_commandLine;
};

TEST_F(PlugInInHostWindow, TheResultWindowsAreDrawnUnderTheWaitCursorBeforeTheCommandEnds)
{
    window->resize(1400, 800);
    QApplication::processEvents();
    const QString samples = QStringLiteral(DWGDELTA_SOURCE_DIR "/samples/");
    PaintWatch watch(window->commandLine());
    {
        ScriptedInput input(window->commandLine(),
                            {{QStringLiteral("drawing 1"), [&] { window->commandLine()->reply(samples + "plan-rev1.dxf"); }},
                             {QStringLiteral("drawing 2"), [&] {
                                  watch.paints.clear();
                                  window->commandLine()->reply(samples + "plan-rev2.dxf");
                              }}});
        window->runCommandLine(QStringLiteral("-CMPDWG"));
        ASSERT_TRUE(input.finished());
    }
    // The command has returned; nothing else has been processed since.
    const std::vector<PaintWatch::Paint> paints = watch.paints;
    ASSERT_EQ(acDocManager->documentCount(), 2);
    std::vector<QObject*> drawn;
    for (const PaintWatch::Paint& paint : paints) {
        EXPECT_TRUE(paint.waitCursor) << "a result window painted without the wait cursor";
        EXPECT_TRUE(paint.linePrinted) << "a result window painted before the line";
        drawn.push_back(paint.view);
    }
    std::unique_ptr<AcApDocumentIterator> documents(acDocManager->newAcApDocumentIterator());
    for (; !documents->done(); documents->step()) {
        DrawingView* view = ViewOf(documents->document());
        ASSERT_NE(view, nullptr);
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), view), drawn.end()) << "a result window not drawn before the command ended";
        EXPECT_GT(view->lastFrame().entitiesDrawn, 0u);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor outlives the command";
    EXPECT_TRUE(window->commandLine()->history()->toPlainText().contains(kOpeningLine));

    // What the screen shows at that moment, read from it before anything else is processed: both
    // result drawings in their status colours and the line on the command line.
    if (!screen::OnXServer()) GTEST_SKIP() << "the screen is read from an X server; the windows are offscreen";
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const QImage picture = window->screen()->grabWindow(0, origin.x(), origin.y(), window->width(), window->height()).toImage();
    picture.save(ScreenshotPath(QStringLiteral("result-drawn-before-the-command-ends")));
    EXPECT_GT(CountPixels(picture, aci::Rgb(2)), 0u) << "modified";
    EXPECT_GT(CountPixels(picture, aci::Rgb(3)), 0u) << "added";
    EXPECT_GT(CountPixels(picture, aci::Rgb(1)), 0u) << "deleted";
}

}  // namespace
