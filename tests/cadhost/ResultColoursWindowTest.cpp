// What the result drawings' windows draw: every primitive of every entity in the colour of the
// entity's status, as the window's own renderer resolves it, for the samples and for each real
// drawing compared with itself (all grey, whatever colours its entities, blocks and dimensions
// hold of their own).
#include "PlugInWindowFixture.h"
#include "ScriptedInput.h"

#include <render/AciPalette.h>
#include <render/DisplayList.h>
#include <render/DisplayListBuilder.h>

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace hostwindow;

namespace {

std::string HandleText(uint64_t handle)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}

// The status colour of each entry of a result file, by handle, for one of its two drawings.
std::map<std::string, int> StatusColours(const std::string& resultFile, bool oldDrawing)
{
    std::map<std::string, int> colours;
    std::ifstream in(resultFile);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            section = line;
            continue;
        }
        const size_t equals = line.find('='), underscore = line.find('_');
        if (equals == std::string::npos || underscore == std::string::npos || underscore < equals) continue;
        const std::string handle = line.substr(equals + 1, underscore - equals - 1);
        if (section == "[DIFF]") colours[handle] = 2;
        if (section == "[DELETE]" && oldDrawing) colours[handle] = 1;
        if (section == "[ADD]" && !oldDrawing) colours[handle] = 3;
    }
    return colours;
}

class ResultColoursInTheWindow : public PlugInInHostWindow {
protected:
    void SetUp() override
    {
        PlugInInHostWindow::SetUp();
        window->resize(1400, 800);
        QApplication::processEvents();
    }
    void Compare(const std::string& drawing1, const std::string& drawing2)
    {
        ScriptedInput input(window->commandLine(),
                            {{QStringLiteral("drawing 1"), [&] { window->commandLine()->reply(QString::fromStdString(drawing1)); }},
                             {QStringLiteral("drawing 2"), [&] { window->commandLine()->reply(QString::fromStdString(drawing2)); }}});
        window->runCommandLine(QStringLiteral("-CMPDWG"));
        ASSERT_TRUE(input.finished());
        QApplication::processEvents();
    }
    void Exit()
    {
        for (QPushButton* button : Palette(window.get())->findChildren<QPushButton*>()) {
            if (button->text().remove(u'&') == QStringLiteral("Exit")) button->click();
        }
        QApplication::processEvents();
    }
    static AcApDocument* DocumentNamed(const std::string& name)
    {
        std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator());
        for (; it && !it->done(); it->step()) {
            const std::string path = fixtures::U(it->document()->fileName());
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) return it->document();
        }
        return nullptr;
    }
    // The entities of the open result drawing drawn in another colour than their status's, a few
    // of them; and how many primitives were looked at.
    static std::vector<std::string> Faults(const std::string& resultFile, bool oldDrawing, size_t& primitives)
    {
        AcApDocument* document = DocumentNamed(oldDrawing ? "compare1.dwg" : "compare2.dwg");
        if (!document) return {"the result drawing is not open"};
        const std::map<std::string, int> statuses = StatusColours(resultFile, oldDrawing);
        const std::unique_ptr<DisplayList> list = BuildDisplayList(document->database());
        std::vector<std::string> faults;
        size_t count = 0;
        for (const DisplayEntity& entity : list->entities) {
            const std::string handle = HandleText(entity.id.handle().value());
            auto status = statuses.find(handle);
            const uint32_t expected = aci::Rgb(status == statuses.end() ? 252 : status->second);
            bool wrong = entity.placementCount != 0;  // every block of these drawings is copied out
            for (uint32_t p = entity.first; p < entity.first + entity.count; ++p) {
                ++primitives;
                wrong = wrong || list->content.primitives[p].rgb != expected;
            }
            if (wrong && ++count <= 8) faults.push_back(handle);
        }
        if (count > 8) faults.push_back("and " + std::to_string(count - 8) + " more");
        return faults;
    }
    std::string ResultFile(const std::string& drawing1) const
    {
        std::string label = std::filesystem::path(drawing1).filename().string();
        for (char& c : label) {
            if (c == '.') c = '_';
        }
        return dir.File("results/compare_" + label + "/cmp.txt");
    }
};

TEST_F(ResultColoursInTheWindow, TheSamplesDrawEachEntityAndEachDoorInItsOwnStatusColour)
{
    const std::string samples = DWGDELTA_SOURCE_DIR "/samples/";
    Compare(samples + "plan-rev1.dxf", samples + "plan-rev2.dxf");
    const std::string resultFile = ResultFile("plan-rev1.dxf");
    size_t primitives = 0;
    EXPECT_EQ(Faults(resultFile, true, primitives), std::vector<std::string>{}) << "compare1";
    EXPECT_EQ(Faults(resultFile, false, primitives), std::vector<std::string>{}) << "compare2";
    EXPECT_GT(primitives, 50u);

    // The doors side by side, as the user sees them: in compare1 the unchanged D1 and D2 grey beside
    // the modified D3 in yellow; in compare2 the added D4 in green as well.
    for (const char* name : {"compare1.dwg", "compare2.dwg"}) {
        AcApDocument* document = DocumentNamed(name);
        ASSERT_NE(document, nullptr);
        DocumentView view = document->view();
        view.center = AcGePoint2d(265, 200);
        view.height = 340;
        acDocManager->setView(document, view);
    }
    QApplication::processEvents();
    const QImage picture = screen::Grab(window->drawingArea());
    picture.save(ScreenshotPath(QStringLiteral("result-doors")));
    if (!screen::OnXServer()) return;
    EXPECT_GT(CountPixels(picture, aci::Rgb(2)), 0u);
    EXPECT_GT(CountPixels(picture, aci::Rgb(3)), 0u);
}

TEST_F(ResultColoursInTheWindow, EveryRealDrawingComparedWithItselfIsDrawnAllGrey)
{
    if (!HaveSharedDrawings()) GTEST_SKIP() << "no shared drawings";
    size_t primitives = 0;
    int compared = 0;
    for (const std::string& file : fixtures::SharedDxfFiles()) {
        SCOPED_TRACE(file);
        Compare(file, file);
        if (acDocManager->documentCount() != 2) {
            ADD_FAILURE() << "no result shown";
            continue;
        }
        ++compared;
        EXPECT_EQ(Faults(ResultFile(file), true, primitives), std::vector<std::string>{}) << "compare1";
        EXPECT_EQ(Faults(ResultFile(file), false, primitives), std::vector<std::string>{}) << "compare2";
        Exit();
    }
    EXPECT_GT(compared, 20);
    EXPECT_GT(primitives, 10000u);
}

}  // namespace
