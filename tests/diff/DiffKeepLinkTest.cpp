// dwgdelta-diff --keep writes the kept result only as plain files in a plain folder: a folder that
// is a link, or a result file's name that is a link or no plain file, is refused with exit status 2
// and a reason, and what they lead to stays as it was.
#include "DiffRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

TEST(DiffKeepLink, AKeptFolderOrFileThatIsALinkIsRefusedAndNothingIsWrittenThrough)
{
    const std::string rev1 = SamplePath("plan-rev1.dxf"), rev2 = SamplePath("plan-rev2.dxf");
    struct Case {
        const char* what;
        std::function<void(const ScratchFolder&)> plant;
        std::string says;
        std::string link;  // in the scratch folder: stays the link it was
    } cases[] = {
        {"the folder is a link to another folder",
         [](const ScratchFolder& dir) { std::filesystem::create_directory_symlink(dir.File("elsewhere"), dir.File("kept")); },
         "--keep names a link, which is never followed", "kept"},
        {"a result file is a link to a device",
         [](const ScratchFolder& dir) {
             std::filesystem::create_directory(dir.File("kept"));
             std::filesystem::create_symlink("/dev/null", dir.File("kept/compare2.dwg"));
         },
         "the --keep folder holds a compare2.dwg that is a link or no plain file", "kept/compare2.dwg"},
        {"a result file is a link to a private file",
         [](const ScratchFolder& dir) {
             std::filesystem::create_directory(dir.File("kept"));
             std::filesystem::create_symlink(dir.File("elsewhere/private.txt"), dir.File("kept/cmp.txt"));
         },
         "the --keep folder holds a cmp.txt that is a link or no plain file", "kept/cmp.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        std::filesystem::create_directory(dir.File("elsewhere"));
        fixtures::WriteBytes(dir.File("elsewhere/private.txt"), "mine alone\n");
        c.plant(dir);
        const ProgramRun run = RunTool(dir.Path(), {"--keep", dir.File("kept"), rev1, rev2});
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_TRUE(Holds(run.err, c.says)) << run.err;
        EXPECT_EQ(fixtures::ReadBytes(dir.File("elsewhere/private.txt")), "mine alone\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("elsewhere")), std::filesystem::directory_iterator()), 1)
            << "nothing written through the link";
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File(c.link)));
    }
}

}  // namespace
