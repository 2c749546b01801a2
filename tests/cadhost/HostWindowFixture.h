// The host window in the test's own process, on the X server where the run has one (offscreen
// otherwise): one application object for the whole test program, a fresh window per test, as a
// session of its own (no docking bar's place remembered from another test, a temporary folder in
// the test's scratch folder), drawings opened through the command line.
#pragma once

#include "DrawingFixtures.h"
#include "ScreenGrab.h"

#include <CommandLineWidget.h>
#include <DrawingView.h>
#include <DrawingWindows.h>
#include <HostWindow.h>

#include <acdocman.h>
#include <aced.h>
#include <afxqt.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace hostwindow {

// The one application object of the test program, made on first use; it goes when the tests are
// done, before the program's own statics (Qt's among them) are torn down.
QApplication& Application();

inline std::string SharedDrawing(const std::string& name)
{
    return std::string(DWGDELTA_SHARED_DIR) + "/drawings/" + name;
}

inline bool HaveSharedDrawings()
{
    return std::filesystem::is_directory(std::string(DWGDELTA_SHARED_DIR) + "/drawings");
}

// Where the pictures of the tests go, in the build folder.
inline QString ScreenshotPath(const QString& name)
{
    const QString folder = QStringLiteral(DWGDELTA_BINARY_DIR "/tests/cadhost/screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral("-r%1.png").arg(CADPLATFORM_RELEASE);
}

inline size_t CountPixels(const QImage& image, uint32_t rgb)
{
    size_t count = 0;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) count += (line[x] & 0xFFFFFF) == rgb;
    }
    return count;
}

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application();
        cadmfc::ForgetDockBarPlaces();
        window = std::make_unique<HostWindow>();
        window->resize(1100, 800);
        window->show();
        static_cast<void>(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        temporaryFolder.emplace(dir);
    }
    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
        cadmfc::ForgetDockBarPlaces();
        temporaryFolder.reset();
    }

    // Opens the drawing as the user would, on the command line; the document made current.
    AcApDocument* Open(const std::string& path)
    {
        const int before = acDocManager->documentCount();
        window->runCommandLine(QStringLiteral("OPEN ") + QString::fromStdString(path));
        QApplication::processEvents();
        if (acDocManager->documentCount() != before + 1) return nullptr;
        return acDocManager->curDocument();
    }
    DrawingView* ViewOf(const AcApDocument* document) const { return window->drawingWindows()->viewOf(document); }
    QImage Grab(const QString& name) const
    {
        const QImage picture = screen::Grab(window->drawingArea());
        picture.save(ScreenshotPath(name));
        return picture;
    }
    double ViewSize() const
    {
        resbuf value;
        return acedGetVar(ACRX_T("VIEWSIZE"), &value) == RTNORM ? value.resval.rreal : -1;
    }
    QPointF ViewCentre() const
    {
        resbuf value;
        if (acedGetVar(ACRX_T("VIEWCTR"), &value) != RTNORM) return {};
        return {value.resval.rpoint[0], value.resval.rpoint[1]};
    }
    QSize ScreenSize() const
    {
        resbuf value;
        if (acedGetVar(ACRX_T("SCREENSIZE"), &value) != RTNORM) return {};
        return QSize(static_cast<int>(value.resval.rpoint[0]), static_cast<int>(value.resval.rpoint[1]));
    }

    fixtures::ScratchDir dir;
    // Set once the window shows (the application has its own folders by then).
    std::optional<fixtures::TemporaryFolderScope> temporaryFolder;
    std::unique_ptr<HostWindow> window;
};

}  // namespace hostwindow
