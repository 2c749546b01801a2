// The host closing with a result still shown unloads the plug-in first (its window still there):
// the result ends as Exit ends it and, with AutoDelete on, its folder goes then, as does a folder
// Exit queued a moment before; no tick comes later to do it.
#include "PlugInWindowFixture.h"
#include "ScriptedInput.h"

#include <QApplication>
#include <QPushButton>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace hostwindow;

namespace {

class ResultFolderAtUnload : public PlugInInHostWindow {
protected:
    void SetUp() override
    {
        PlugInInHostWindow::SetUp();
        window->resize(1400, 800);
        QApplication::processEvents();
    }
    void CompareSamples()
    {
        const QString samples = QStringLiteral(DWGDELTA_SOURCE_DIR "/samples/");
        ScriptedInput input(window->commandLine(),
                            {{QStringLiteral("drawing 1"), [&] { window->commandLine()->reply(samples + "plan-rev1.dxf"); }},
                             {QStringLiteral("drawing 2"), [&] { window->commandLine()->reply(samples + "plan-rev2.dxf"); }}});
        window->runCommandLine(QStringLiteral("-CMPDWG"));
        ASSERT_TRUE(input.finished());
        QApplication::processEvents();
        ASSERT_EQ(acDocManager->documentCount(), 2);
    }
    // As the host does when it closes: the module goes while its window is still there.
    void Unload()
    {
        TString why;
        ASSERT_TRUE(acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why));
        QApplication::processEvents();
    }
    void Exit()
    {
        for (QPushButton* button : Palette(window.get())->findChildren<QPushButton*>()) {
            if (button->text().remove(u'&') == QStringLiteral("Exit")) button->click();
        }
    }
    static bool Exists(const std::string& path)
    {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }
    std::string Folder() const { return dir.File("results/compare_plan-rev1_dxf/"); }
};

TEST_F(ResultFolderAtUnload, AShownResultEndsAtUnloadAndItsFolderGoesWhenAutoDeleteIsOn)
{
    struct Case {
        const char* name;
        const char* settings;  // beside TempPath
        bool exitFirst;        // Exit pressed just before, no tick since
        bool usersFile;        // a file of the user's in the folder
        bool folderStays;
    } cases[] = {
        {"AutoDelete on by default", "", false, false, false},
        {"AutoDelete off", "AutoDelete=0\n", false, false, true},
        {"queued by Exit, no tick since", "", true, false, false},
        {"a file of the user's", "", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + dir.File("results") + "\n" + c.settings);
        CompareSamples();
        const std::string folder = Folder();
        ASSERT_TRUE(Exists(folder + "cmp.txt"));
        if (c.usersFile) fixtures::WriteBytes(folder + "notes.txt", "mine");
        if (c.exitFirst) Exit();
        Unload();
        EXPECT_EQ(acDocManager->documentCount(), 0) << "the result drawings close with the result";
        EXPECT_EQ(Exists(folder), c.folderStays);
        EXPECT_EQ(Exists(folder + "cmp.txt"), c.folderStays && !c.usersFile);
        if (c.usersFile) {
            EXPECT_EQ(fixtures::ReadBytes(folder + "notes.txt"), "mine");
        }
        std::filesystem::remove_all(folder);
        TString why;
        ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why));
        QApplication::processEvents();
    }
}

}  // namespace
