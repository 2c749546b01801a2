// The host as the user sees it while a command works and processes no events, read off the X
// server: the wait window of a long comparison (from a thread of the test's own while the host
// is busy) with both of its lines and a progress that advances from one picture to the next, and
// no timer tick inside the comparison; the command line with the prompt just answered.
#include "DrawingSnippets.h"
#include "HostWindowFixture.h"
#include "ScriptedInput.h"
#include "resource.h"

#include <afxdialog.h>
#include <afxqt.h>
#include <afxresource.h>
#include <accmd.h>
#include <aced.h>
#include <afxstr.h>
#include <rxregsvc.h>

#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>
#include <vector>

#if defined(DWGDELTA_HAVE_XCB)
#include <xcb/xcb.h>
#endif

using namespace hostwindow;

namespace {

QImage Pixels(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB888);
}

// Reads a rectangle of the screen over and over through a connection of its own, keeping every
// picture that differs from the one before, and once (at the picture given) the whole of a wider
// rectangle. The host's own thread is busy meanwhile and processes nothing.
class ScreenRecorder {
public:
    ScreenRecorder(QRect area, QRect wide, size_t widePicture) : m_area(area), m_wide(wide), m_widePicture(widePicture)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~ScreenRecorder() { stop(); }
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    bool readTheScreen() const { return m_read; }
    const std::vector<QImage>& pictures() const { return m_pictures; }
    const QImage& widePicture() const { return m_widePictureTaken; }

private:
#if defined(DWGDELTA_HAVE_XCB)
    static QImage Read(xcb_connection_t* connection, xcb_window_t root, QRect area)
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                          static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()), ~0u),
            nullptr);
        if (!reply) return {};
        QImage picture;
        // The run's server has 24-bit colour in 32-bit pixels.
        if (reply->depth == 24 && xcb_get_image_data_length(reply) == area.width() * area.height() * 4) {
            picture = Pixels(QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32));
        }
        std::free(reply);
        return picture;
    }
#endif

    void run()
    {
#if defined(DWGDELTA_HAVE_XCB)
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Enough for every step of the progress several times over, and a bound on the memory.
        const size_t kMostPictures = 1500;
        while (!m_stop && m_pictures.size() < kMostPictures) {
            QImage picture = Read(connection, root, m_area);
            if (picture.isNull()) break;
            m_read = true;
            if (!m_pictures.empty() && picture == m_pictures.back()) continue;
            m_pictures.push_back(std::move(picture));
            if (m_pictures.size() == m_widePicture) m_widePictureTaken = Read(connection, root, m_wide);
        }
        xcb_disconnect(connection);
#endif
    }

    QRect m_area;
    QRect m_wide;
    size_t m_widePicture;
    std::atomic<bool> m_stop{false};
    bool m_read = false;
    std::vector<QImage> m_pictures;
    QImage m_widePictureTaken;
    std::thread m_thread;
};

// What the wait window must look like: made by the framework from the plug-in's own template, as
// the job makes it, centred over the main window, and drawn with each text it can show.
struct WaitWindowLook {
    QRect frame;  // on the screen
    QRect label;  // the lines, in the window
    QRect status;
    QImage labelLine;
    std::vector<QImage> statusLines;  // by percent
};

WaitWindowLook LookOfWaitWindow(HINSTANCE module, const TString& label)
{
    WaitWindowLook look;
    TCHAR progress[1024] = {0};
    LoadString(module, IDS_COMPARING_PROGRESS, progress, 1024);
    CDialog dialog;
    CadPushResourceHandle(module);
    const BOOL created = dialog.Create(IDD_DLGWAIT, AfxGetMainWnd());
    CadPopResourceHandle();
    if (!created) return look;
    dialog.CenterWindow(AfxGetMainWnd());
    dialog.SetDlgItemText(IDC_WAIT_LABEL, label.c_str());
    CWnd* labelControl = dialog.GetDlgItem(IDC_WAIT_LABEL);
    CWnd* statusControl = labelControl ? labelControl->GetWindow(GW_HWNDNEXT) : nullptr;
    QWidget* frame = cadmfc::WidgetOf(dialog.m_hWnd);
    if (!statusControl || !frame) return look;
    look.frame = frame->frameGeometry();
    look.label = cadmfc::WidgetOf(labelControl->m_hWnd)->geometry();
    look.status = cadmfc::WidgetOf(statusControl->m_hWnd)->geometry();
    for (int percent = 0; percent <= 100; ++percent) {
        CString text;
        text.Format(progress, percent);
        statusControl->SetWindowText(text);
        const QImage picture = Pixels(frame->grab().toImage());
        if (percent == 0) look.labelLine = picture.copy(look.label);
        look.statusLines.push_back(picture.copy(look.status));
    }
    dialog.DestroyWindow();
    return look;
}

// The percent the progress line of the picture shows, -1 when it shows none (a picture of the
// main window before or after the wait, or a window that was not painted).
int ProgressShown(const WaitWindowLook& look, const QImage& picture)
{
    if (picture.copy(look.label) != look.labelLine) return -1;
    const QImage status = picture.copy(look.status);
    for (size_t percent = 0; percent < look.statusLines.size(); ++percent) {
        if (status == look.statusLines[percent]) return static_cast<int>(percent);
    }
    return -1;
}

// Two drawings of many lines, a tenth of them moved in the second: a comparison that lasts.
std::string ManyLines(size_t count, bool moved)
{
    std::string entities;
    entities.reserve(count * 90);
    for (size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
        entities += snippets::Line(x, y, x, y + (moved && i % 10 == 0 ? 0.5 : 0.8));
    }
    return snippets::Drawing("", "", entities);
}

class WaitWindowOnScreen : public HostWindowTest {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (!screen::OnXServer()) GTEST_SKIP() << "the screen is read from an X server; the windows are offscreen";
        module = dir.File("dwgdelta.arx");
        std::filesystem::copy_file(std::string(DWGDELTA_BINARY_DIR) + "/modules/dwgdelta" + std::to_string(CADPLATFORM_RELEASE) + ".arx",
                                   module);
        std::filesystem::create_directory(dir.File("results"));
        fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + dir.File("results") + "\n");
        TString why;
        ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why)) << fixtures::U(why);
        loaded = true;
    }
    void TearDown() override
    {
        TString why;
        if (loaded) acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why);
        HostWindowTest::TearDown();
    }
    // The module's handle for its resources: any address inside it.
    HINSTANCE ModuleHandle() const
    {
        void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
        void* inside = library ? dlsym(library, "acrxGetApiVersion") : nullptr;
        if (library) dlclose(library);
        return static_cast<HINSTANCE>(inside);
    }
    bool WaitWindowShows(const QRect& frame) const
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != window.get() && top->isVisible() && top->frameGeometry() == frame) return true;
        }
        return false;
    }

    std::string module;
    bool loaded = false;
};

TEST_F(WaitWindowOnScreen, ShowsItsLinesAndAnAdvancingProgressWhileTheComparisonRuns)
{
#if !defined(DWGDELTA_HAVE_XCB)
    GTEST_SKIP() << "built without libxcb: the screen cannot be read while the host is busy";
#endif
    const size_t kLines = 60000;
    fixtures::WriteBytes(dir.File("site.old.dxf"), ManyLines(kLines, false));
    fixtures::WriteBytes(dir.File("site.new.dxf"), ManyLines(kLines, true));
    const HINSTANCE handle = ModuleHandle();
    ASSERT_NE(handle, nullptr);
    const WaitWindowLook look = LookOfWaitWindow(handle, _T("site_old_dxf"));
    ASSERT_FALSE(look.frame.isEmpty()) << "the wait window's template is in the plug-in";
    ASSERT_TRUE(window->frameGeometry().contains(look.frame)) << "centred over the main window";

    // A timer that ticks while the prompts wait, and would tick inside the comparison too if
    // painting the wait window let the event queue run.
    int ticks = 0, ticksWhileWaiting = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        if (WaitWindowShows(look.frame)) ++ticksWhileWaiting;
    });
    probe.start(1);

    ScreenRecorder recorder(look.frame, window->frameGeometry(), 12);
    ScriptedInput input(window->commandLine(),
                        {{QStringLiteral("drawing 1"), [&] { window->commandLine()->reply(QString::fromStdString(dir.File("site.old.dxf"))); }},
                         {QStringLiteral("drawing 2"), [&] { window->commandLine()->reply(QString::fromStdString(dir.File("site.new.dxf"))); }}});
    window->runCommandLine(QStringLiteral("-CMPDWG"));
    recorder.stop();
    probe.stop();
    ASSERT_TRUE(input.finished());
    ASSERT_TRUE(recorder.readTheScreen()) << "the test's own connection to the X server";
    EXPECT_EQ(acDocManager->documentCount(), 2) << "the comparison ran to its end";

    // Read the progress off each picture, in the order they were taken.
    std::vector<int> shown;
    std::vector<const QImage*> shownIn;
    for (const QImage& picture : recorder.pictures()) {
        const int percent = ProgressShown(look, picture);
        if (percent < 0) continue;
        shown.push_back(percent);
        shownIn.push_back(&picture);
    }
    ASSERT_GE(shown.size(), 2u) << recorder.pictures().size() << " different pictures, none or one of them the wait window";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the progress never goes back";
    EXPECT_LT(shown.front(), shown.back()) << "the progress advances between two pictures";
    const auto midway = std::find_if(shown.begin(), shown.end(), [](int percent) { return percent > 0 && percent < 100; });
    ASSERT_NE(midway, shown.end()) << "a picture in the middle of the comparison";
    shownIn[static_cast<size_t>(midway - shown.begin())]->save(ScreenshotPath(QStringLiteral("wait-window")));

    // The picture of the whole host window taken along the way shows the wait window over it.
    const QImage& wide = recorder.widePicture();
    ASSERT_FALSE(wide.isNull());
    wide.save(ScreenshotPath(QStringLiteral("host-window-comparing")));
    EXPECT_GE(ProgressShown(look, wide.copy(look.frame.translated(-window->frameGeometry().topLeft()))), 0);

    // Once the comparison is done the wait window goes, and the main window shows again where it
    // was while the result is saved and opened, rather than the wait's last picture staying on.
    const std::vector<QImage>& pictures = recorder.pictures();
    const auto firstWait = std::find_if(pictures.begin(), pictures.end(), [&](const QImage& p) { return ProgressShown(look, p) >= 0; });
    const auto lastWait = std::find_if(pictures.rbegin(), pictures.rend(), [&](const QImage& p) { return ProgressShown(look, p) >= 0; }).base();
    // The recorder started before the command: its first picture is of the main window.
    ASSERT_NE(firstWait, pictures.begin()) << "a picture of the main window before the wait";
    EXPECT_TRUE(std::find(lastWait, pictures.end(), pictures.front()) != pictures.end()) << "the main window where the wait window was, after it";

    EXPECT_GT(ticks, 0) << "the probe ticks at all";
    EXPECT_EQ(ticksWhileWaiting, 0) << "no tick falls inside the comparison";
}

// A command that asks one question and then works a while: the test looks at the screen from
// inside it, when no event has been processed since the answer.
QImage g_commandLineOnScreen;
QImage g_commandLineDrawn;
QWidget* g_commandLine = nullptr;

void AskThenWork()
{
    ACHAR answer[1024] = {0};
    if (acedGetString(0, ACRX_T("\nName of the sheet: "), answer) != RTNORM) return;
    const QRect area(g_commandLine->mapToGlobal(QPoint(0, 0)), g_commandLine->size());
    g_commandLineOnScreen = Pixels(g_commandLine->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage());
    g_commandLineDrawn = Pixels(g_commandLine->grab().toImage());
}

TEST_F(HostWindowTest, TheAnsweredPromptShowsWhileTheCommandWorks)
{
    if (!screen::OnXServer()) GTEST_SKIP() << "the screen is read from an X server; the windows are offscreen";
    ASSERT_EQ(acedRegCmds->addCommand(ACRX_T("SCREEN_TEST"), ACRX_T("ASKTHENWORK"), ACRX_T("ASKTHENWORK"), ACRX_CMD_MODAL, &AskThenWork),
              Acad::eOk);
    g_commandLine = window->commandLine();
    ScriptedInput input(window->commandLine(), {{QStringLiteral("Name of the sheet"), [&] {
                                                     window->commandLine()->input()->setText(QStringLiteral("ground floor"));
                                                     QTest::keyClick(window->commandLine()->input(), Qt::Key_Return);
                                                 }}});
    window->runCommandLine(QStringLiteral("ASKTHENWORK"));
    acedRegCmds->removeGroup(ACRX_T("SCREEN_TEST"));
    ASSERT_TRUE(input.finished());
    ASSERT_FALSE(g_commandLineOnScreen.isNull());
    // The history holds the answer and the input line is empty again, on the screen as in the widget.
    EXPECT_EQ(g_commandLineOnScreen, g_commandLineDrawn);
    g_commandLineOnScreen.save(ScreenshotPath(QStringLiteral("command-line-busy")));
}

}  // namespace
