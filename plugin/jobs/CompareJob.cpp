#include "jobs/CompareJob.h"

#include "engine/DrawingComparison.h"
#include "engine/EntityTypeCatalogue.h"
#include "module/ModuleResourceScope.h"
#include "module/ModuleStrings.h"
#include "jobs/WaitIndicator.h"
#include "resultfile/ResultFile.h"
#include "results/ResultPalette.h"
#include "settings/SettingsStore.h"

#include <aced.h>
#include <afxstr.h>
#include <dbmain.h>
#include <standin_os.h>
#include <windows.h>

#include <initializer_list>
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

void ShowNoOwnBaseFolder()
{
    ModuleResourceScope resources;
    CString text;
    text.Format(ModuleString(IDS_NO_OWN_RESULT_FOLDER).c_str(), SharedDefaultBaseFolder().c_str(), OwnDefaultBaseFolder().c_str());
    ShowJobMessage(text);
}

// The result folder, held by this job from its making to the job's end: another job for the same
// file name (another host, a script) waits, so that the folder holds one run's files, whole, and
// what is shown is that run's. Writes happen only where HeldDirectoryAcceptsFile says so.
class HeldResultFolder {
public:
    explicit HeldResultFolder(const TString& folder) : m_held(HoldPrivateDirectory(folder.c_str())) {}
    ~HeldResultFolder() { ReleaseHeldDirectory(m_held); }
    HeldResultFolder(const HeldResultFolder&) = delete;
    HeldResultFolder& operator=(const HeldResultFolder&) = delete;

    bool isHeld() const { return m_held != INVALID_HANDLE_VALUE; }
    // Each name is free or a plain file of the user's own: no link that a write would follow.
    bool acceptsFiles(std::initializer_list<const TString*> names) const
    {
        for (const TString* name : names) {
            if (!HeldDirectoryAcceptsFile(m_held, name->c_str())) return false;
        }
        return isHeld();
    }

private:
    HANDLE m_held;
};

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
    const TString baseFolder = GetResultBaseFolder();
    if (baseFolder.empty()) {
        // A relative result folder would land in whatever folder is current.
        ShowNoOwnBaseFolder();
        return false;
    }
    const TString folder = ResultFolderFor(drawing1Path, baseFolder);
    const TString drawing1Name = ModuleString(IDS_RESULT_DRAWING1);
    const TString drawing2Name = ModuleString(IDS_RESULT_DRAWING2);
    const TString resultFileName = ModuleString(IDS_RESULT_FILE);
    // Made here unless it exists; a link, another user's folder or a file in its place is refused,
    // and so is a result file name that a link or something else than a file of ours holds.
    HeldResultFolder held(folder);
    if (!held.acceptsFiles({&drawing1Name, &drawing2Name, &resultFileName})) {
        ShowSaveFailure();
        return false;
    }
    const TString resultPath1 = folder + drawing1Name;
    const TString resultPath2 = folder + drawing2Name;
    const TString resultFile = folder + resultFileName;
    // A result file that takes no writes fails the job before anything else is written.
    if (!WriteResultFilePaths(resultPath1.c_str(), resultPath2.c_str(), resultFile.c_str())) {
        ShowSaveFailure();
        return false;
    }

    bool resultWritten = false;
    {
        ModuleResourceScope resources;
        WaitIndicator wait(ResultLabelFor(drawing1Path).c_str());
        resultWritten = CompareDrawings(oldDrawing.get(), newDrawing.get(), enabledTypes, resultFile.c_str(), &wait);
    }
    // Counts that are not this comparison's must never be shown.
    if (!resultWritten) {
        ShowSaveFailure();
        return false;
    }
    ResultWait resultWait(showResult);

    if (!held.acceptsFiles({&drawing1Name}) || oldDrawing->saveAs(resultPath1.c_str()) != Acad::eOk) {
        ShowSaveFailure();
        return false;
    }
    if (!held.acceptsFiles({&drawing2Name}) || newDrawing->saveAs(resultPath2.c_str()) != Acad::eOk) {
        ShowSaveFailure();
        return false;
    }
    oldDrawing.reset();
    newDrawing.reset();
    // Still held: what is shown is read from this run's files.
    if (showResult) {
        ShowCompareResult(resultPath1.c_str(), resultPath2.c_str(), resultFile.c_str());
        resultWait.drawResult();
    }
    return true;
}
