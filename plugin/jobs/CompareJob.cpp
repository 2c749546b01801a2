#include "jobs/CompareJob.h"

#include "engine/DrawingComparison.h"
#include "engine/EntityTypeCatalogue.h"
#include "module/ModuleResourceScope.h"
#include "module/ModuleStrings.h"
#include "jobs/WaitIndicator.h"
#include "results/ResultFile.h"
#include "results/ResultPalette.h"
#include "settings/SettingsStore.h"

#include <aced.h>
#include <dbmain.h>
#include <standin_os.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

// The job's private copies of the two drawings, apart from any document the user has open.
std::unique_ptr<AcDbDatabase> ReadDrawing(const TCHAR* path)
{
    auto database = std::make_unique<AcDbDatabase>(false, true);
    const int kShareDenyNone = 0x40;
    if (database->readDwgFile(path, kShareDenyNone, false) != Acad::eOk) {
        acutPrintf(ModuleString(IDS_OPEN_FILE_FAILED).c_str(), path);
        return nullptr;
    }
    return database;
}

void ShowSaveFailure()
{
    ModuleResourceScope resources;
    ShowJobMessage(ModuleString(IDS_SAVE_RESULT_FAILED).c_str());
}

}  // namespace

TString ResultLabelFor(const TCHAR* drawing1Path)
{
    TString name = drawing1Path ? drawing1Path : _T("");
    size_t separator = name.find_last_of(PATH_SEPARATOR);
    if (separator != TString::npos) name = name.substr(separator + 1);
    for (TCHAR& c : name) {
        if (c == _T('.')) c = _T('_');
    }
    return name;
}

TString ResultFolderFor(const TCHAR* drawing1Path, const TString& baseFolder)
{
    return baseFolder + _T("compare_") + ResultLabelFor(drawing1Path) + PATH_SEPARATOR_TEXT;
}

bool RunCompareJob(const TCHAR* drawing1Path, const TCHAR* drawing2Path, bool showResult)
{
    // Drawing 2 first: when both fail, only its message is printed.
    std::unique_ptr<AcDbDatabase> newDrawing = ReadDrawing(drawing2Path);
    if (!newDrawing) return false;
    std::unique_ptr<AcDbDatabase> oldDrawing = ReadDrawing(drawing1Path);
    if (!oldDrawing) return false;

    const EnabledTypeSet enabledTypes = BuildEnabledTypeSet();
    const TString folder = ResultFolderFor(drawing1Path, GetResultBaseFolder());
    CreateDirectory(folder.c_str(), nullptr);  // most often it exists already
    const TString resultPath1 = folder + ModuleString(IDS_RESULT_DRAWING1);
    const TString resultPath2 = folder + ModuleString(IDS_RESULT_DRAWING2);
    const TString resultFile = folder + ModuleString(IDS_RESULT_FILE);
    WriteResultFilePaths(resultPath1.c_str(), resultPath2.c_str(), resultFile.c_str());

    {
        ModuleResourceScope resources;
        WaitIndicator wait(ResultLabelFor(drawing1Path).c_str());
        CompareDrawings(oldDrawing.get(), newDrawing.get(), enabledTypes, resultFile.c_str(), &wait);
    }

    if (oldDrawing->saveAs(resultPath1.c_str()) != Acad::eOk) {
        ShowSaveFailure();
        return false;
    }
    if (newDrawing->saveAs(resultPath2.c_str()) != Acad::eOk) {
        ShowSaveFailure();
        return false;
    }
    oldDrawing.reset();
    newDrawing.reset();
    if (showResult) ShowCompareResult(resultPath1.c_str(), resultPath2.c_str(), resultFile.c_str());
    return true;
}
