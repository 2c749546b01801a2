// Pictures of dialogs as the user sees them (from the X server where the run has one), under the
// build folder, for a person to look at; the test checks that there is something to see: the
// texts drawn in dark ink on the face.
#include "MfcTestSupport.h"
#include "ScreenGrab.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>

#include <string>

namespace {

int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 80) ++dark;
        }
    }
    return dark;
}

class ScreenshotTest : public ::testing::TestWithParam<UINT> {};

TEST_P(ScreenshotTest, DialogLooksLikeADialog)
{
    HookScope hooks;
    const UINT id = GetParam();
    const QString folder = QStringLiteral(DWGDELTA_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/release%1-dialog%2.png").arg(CADPLATFORM_RELEASE).arg(id);
    cadmfc::SetModalLoopHook([&](CDialog& dialog) {
        if (auto* about = qobject_cast<QPlainTextEdit*>(ControlWidget(dialog, IDC_EDIT_ABOUT))) {
            about->setPlainText(QStringLiteral("Compares two drawings entity by entity and shows the differences in colour."));
        }
        QWidget* window = WindowWidget(dialog);
        const QImage image = screen::Grab(window);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        // Every static text has ink in its rectangle.
        for (CWnd* control = dialog.GetWindow(GW_CHILD); control; control = control->GetNextWindow()) {
            auto* label = qobject_cast<QLabel*>(cadmfc::WidgetOf(control->m_hWnd));
            if (!label || !label->pixmap().isNull() || label->text().isEmpty()) continue;
            const QRect area = label->geometry().intersected(image.rect());
            EXPECT_GT(DarkPixels(image, area), 10) << label->text().toStdString();
        }
        dialog.EndDialog(IDOK);
    });
    CDialog dialog(id);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(QImage(file).width() > 300) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ScreenshotTest, ::testing::Values(IDD_DLGCMP, IDD_DLGSETTINGS, IDD_DLGABOUT, IDD_DLGWAIT));

}  // namespace
