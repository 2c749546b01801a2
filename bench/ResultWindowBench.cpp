// The windowed host comparing a pair and showing the result, as the user meets it: how long the
// window is held by -CMPDWG (reading, comparing, saving, opening both result drawings, filling the
// palette), how long until both drawings are first drawn, and the frame times while the user
// zooms with the wheel and pans with the middle button in the result drawings.
//   result_window_bench MODULE DRAWING1 DRAWING2     (cmpdwg_bench runs it; offscreen without a display)
#include <CommandLineWidget.h>
#include <DrawingView.h>
#include <DrawingWindows.h>
#include <HostWindow.h>

#include <acdocman.h>
#include <rxregsvc.h>
#include <standin_os.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double Milliseconds(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Answers the two prompts of -CMPDWG from a timer that ticks in the command's nested event loop.
class PathAnswers : public QObject {
public:
    PathAnswers(CommandLineWidget* commandLine, QStringList paths) : m_commandLine(commandLine), m_paths(std::move(paths))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_paths.isEmpty() || !m_commandLine->isWaiting()) return;
            m_commandLine->reply(m_paths.takeFirst());
        });
        m_timer.start(1);
    }

private:
    CommandLineWidget* m_commandLine;
    QStringList m_paths;
    QTimer m_timer;
};

// One frame: the event delivered to the view and the view painted at once.
double Frame(DrawingView* view, QEvent& event)
{
    QElapsedTimer clock;
    clock.start();
    QApplication::sendEvent(view, &event);
    view->repaint();
    return Milliseconds(clock);
}

void Summary(const char* what, std::vector<double> frames)
{
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    std::printf("  %-34s %3zu frames: median %7.1f ms, slowest %7.1f ms\n", what, frames.size(), frames[frames.size() / 2],
                frames.back());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MODULE DRAWING1 DRAWING2\n", argv[0]);
        return 2;
    }
    // Qt's notes about the offscreen platform are no figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type >= QtCriticalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication application(argc, argv);
    HostWindow window;
    window.resize(1280, 860);
    window.show();
    QApplication::processEvents();
    TString why;
    if (!acrxDynamicLinker->loadModule(cadtext::FromUtf8(argv[1]).c_str(), why)) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], cadtext::ToUtf8(why).c_str());
        return 1;
    }

    PathAnswers answers(window.commandLine(), {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])});
    QElapsedTimer clock;
    clock.start();
    window.runCommandLine(QStringLiteral("-CMPDWG"));
    const double command = Milliseconds(clock);

    std::vector<DrawingView*> views;
    std::vector<AcApDocument*> shown;
    std::unique_ptr<AcApDocumentIterator> documents(acDocManager->newAcApDocumentIterator());
    for (; documents && !documents->done(); documents->step()) {
        if (DrawingView* view = window.drawingWindows()->viewOf(documents->document())) {
            views.push_back(view);
            shown.push_back(documents->document());
        }
    }
    auto documentOf = [&](const DrawingView* view) { return shown[static_cast<size_t>(std::find(views.begin(), views.end(), view) - views.begin())]; };
    if (views.size() != 2) {
        std::fprintf(stderr, "the comparison did not open two result drawings\n");
        return 1;
    }
    // What the window still owes once the command has returned: both drawings drawn once.
    clock.restart();
    QApplication::processEvents();
    for (DrawingView* view : views) view->repaint();
    const double firstFrames = Milliseconds(clock);
    std::printf("  -CMPDWG holds the window          %8.1f ms\n", command);
    std::printf("  then until both drawings show      %8.1f ms\n", firstFrames);

    std::vector<double> zooms, pans;
    for (DrawingView* view : views) {
        const AcApDocument* document = documentOf(view);
        const double shownHeight = document->view().height;
        const QPointF centre(view->width() / 2.0, view->height() / 2.0);
        for (int step = 0; step < 12; ++step) {
            // In four notches, out four, in again: the whole drawing, a quarter, a sixteenth ...
            const int delta = step % 8 < 4 ? 120 : -120;
            QWheelEvent wheel(centre, view->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            zooms.push_back(Frame(view, wheel));
            if (step == 0 && !(document->view().height < shownHeight)) {
                std::fprintf(stderr, "the wheel did not zoom the view\n");
                return 1;
            }
        }
        QMouseEvent press(QEvent::MouseButtonPress, centre, view->mapToGlobal(centre), Qt::MiddleButton, Qt::MiddleButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        for (int step = 1; step <= 12; ++step) {
            const QPointF to = centre + QPointF(step * 9.0, step * 4.0);
            QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
            pans.push_back(Frame(view, move));
        }
        QMouseEvent release(QEvent::MouseButtonRelease, centre, view->mapToGlobal(centre), Qt::MiddleButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
    Summary("wheel zoom in both drawings", zooms);
    Summary("middle-button pan in both drawings", pans);

    acDocManager->closeAll();
    acrxDynamicLinker->unloadAll();
    return 0;
}
