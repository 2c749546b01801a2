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
#include <utility>
#include <memory>
#include <new>
#include <string>
#include <vector>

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

// The line under "Save result file failed.": what the system said about the file, by its name.
TString SaveFailureReason(DWORD error, const TString& path)
{
    int id = IDS_SAVE_REASON_OTHER;
    switch (error) {
    case ERROR_SUCCESS: return TString();
    case ERROR_CANT_RESOLVE_FILENAME: id = IDS_SAVE_REASON_LINK; break;
    case ERROR_ACCESS_DENIED: id = IDS_SAVE_REASON_DENIED; break;
    case ERROR_DISK_FULL: id = IDS_SAVE_REASON_DISK_FULL; break;
    case ERROR_FILE_TOO_LARGE: id = IDS_SAVE_REASON_TOO_LARGE; break;
    case ERROR_FILENAME_EXCED_RANGE: id = IDS_SAVE_REASON_TOO_LONG; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: id = IDS_SAVE_REASON_NOT_FOUND; break;
    default: break;
    }
    CString text;
    text.Format(ModuleString(id).c_str(), path.c_str(), static_cast<unsigned>(error));
    return TString(static_cast<const TCHAR*>(text));
}

// "Save result file failed." and why, for the file that could not be written. The last error is
// taken first, before anything else can change it. A write that failed for want of memory ends the
// job as every allocation failure does.
void ShowSaveFailure(const TString& path)
{
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
    ModuleResourceScope resources;
    TString text = ModuleString(IDS_SAVE_RESULT_FAILED);
    const TString reason = SaveFailureReason(error, path);
    if (!reason.empty()) text += _T("\n") + reason;
    ShowJobMessage(text.c_str());
}

// Why there is no result base folder to write into.
void ShowNoBaseFolder(ResultBaseRefusal refusal)
{
    ModuleResourceScope resources;
    CString text;
    if (refusal == ResultBaseRefusal::kNoOwnDefault) {
        text.Format(ModuleString(IDS_NO_OWN_RESULT_FOLDER).c_str(), SharedDefaultBaseFolder().c_str(),
                    OwnDefaultBaseFolder().c_str());
    } else {
        const TString tempPath = ReadSettingWholeText(SETTING_TEMPPATH, _T(""));
        text.Format(ModuleString(refusal == ResultBaseRefusal::kRelativeTempPath ? IDS_TEMPPATH_RELATIVE
                                                                                : IDS_TEMPPATH_OTHER_USERS_LINK)
                        .c_str(),
                    tempPath.c_str());
    }
    ShowJobMessage(text);
}

void ShowNotEnoughMemory(const TCHAR* drawing1Path, const TCHAR* drawing2Path)
{
    ModuleResourceScope resources;
    CString text;
    text.Format(ModuleString(IDS_NOT_ENOUGH_MEMORY).c_str(), drawing1Path, drawing2Path);
    ShowJobMessage(text);
}

// The result folder, held by this job from its making to the job's end: another job for the same
// file name (another host, a script) waits, so that each result is one run's and what is shown is
// that run's. A folder made here that never received a result goes again.
// A held folder's handle, let go on every way out, a constructor's that throws included.
class HeldHandle {
public:
    explicit HeldHandle(HANDLE held) : m_held(held) {}
    ~HeldHandle() { ReleaseHeldDirectory(m_held); }
    HeldHandle(const HeldHandle&) = delete;
    HeldHandle& operator=(const HeldHandle&) = delete;
    HANDLE get() const { return m_held; }

private:
    HANDLE m_held;
};

class HeldResultFolder {
public:
    explicit HeldResultFolder(const TString& folder)
        : m_path(folder), m_existed(PathFileExists(folder.c_str()) != FALSE), m_held(HoldPrivateDirectory(folder.c_str()))
    {
    }
    ~HeldResultFolder()
    {
        try {
            if (!m_existed && !m_replaced) RemoveDirectory(m_path.c_str());  // only while empty
        } catch (...) {
            // Unwinding an allocation failure: an empty folder stays, which the next run takes.
        }
    }
    HeldResultFolder(const HeldResultFolder&) = delete;
    HeldResultFolder& operator=(const HeldResultFolder&) = delete;

    bool isHeld() const { return m_held.get() != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return m_held.get(); }
    // The first of the names that is neither free nor a plain, writable file of the user's own
    // (a link a write would follow, another user's file, a folder), or null when all are.
    const TString* refusedName(std::initializer_list<const TString*> names) const
    {
        for (const TString* name : names) {
            if (!HeldDirectoryAcceptsFile(m_held.get(), name->c_str())) return name;
        }
        return nullptr;
    }
    void noteReplaced() { m_replaced = true; }

private:
    TString m_path;
    bool m_existed;
    bool m_replaced = false;
    HeldHandle m_held;
};

// Where the run writes: a staging folder beside the result folder, the run's alone, which takes the
// result folder's place in one step once all three files are in it. Until then the result folder
// holds the earlier result whole, whenever the run ends; a staging folder that never took its
// place goes, and the next run of the name removes one that a dead run left.
class StagedResultFolder {
public:
    StagedResultFolder(const HeldResultFolder& held, const TString& ownNames)
        : m_staged(held.isHeld() ? StageHeldDirectory(held.handle(), ownNames.c_str()) : INVALID_HANDLE_VALUE)
    {
        if (m_staged.get() == INVALID_HANDLE_VALUE) return;
        // Asked for its size first; a path that cannot be had leaves the folder unused, for a
        // relative path would put the files in whatever folder is current.
        const DWORD size = GetHeldDirectoryPath(m_staged.get(), nullptr, 0);
        std::vector<TCHAR> path(size + 1);
        if (size > 0 && GetHeldDirectoryPath(m_staged.get(), path.data(), size) + 1 == size) {
            m_path = path.data();
        } else if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) {
            throw std::bad_alloc();
        }
    }

    bool isHeld() const { return !m_path.empty(); }
    // Where a file of the run goes, ending in the separator.
    const TString& path() const { return m_path; }
    bool acceptsFile(const TString& name) const
    {
        return HeldDirectoryAcceptsFile(m_staged.get(), name.c_str()) != FALSE;
    }
    bool replace(HeldResultFolder& held)
    {
        if (!ReplaceHeldDirectory(held.handle(), m_staged.get())) return false;
        held.noteReplaced();
        return true;
    }

private:
    HeldHandle m_staged;
    TString m_path;
};

// What the host could not read of the two drawings (DWG files it converted) goes with the result,
// so that whoever shows it says that those entities were not compared.
bool WriteConversionLosses(const AcDbDatabase* oldDrawing, const AcDbDatabase* newDrawing, const TCHAR* resultFilePath)
{
    int index = 0;
    for (const auto& [key, drawing] : {std::pair(RESULT_KEY_OLD, oldDrawing), std::pair(RESULT_KEY_NEW, newDrawing)}) {
        for (const arx::ConversionLoss& loss : arx::ConversionLossesOf(drawing)) {
            if (loss.carried >= loss.read) continue;
            if (!WriteResultLoss(index++, {key, loss.read - loss.carried, loss.type}, resultFilePath)) return false;
        }
    }
    return true;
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

namespace {

bool CompareIntoResultFolder(const TCHAR* drawing1Path, const TCHAR* drawing2Path, bool showResult)
{
    // Drawing 2 first: when both fail, only its message is printed.
    std::unique_ptr<AcDbDatabase> newDrawing = ReadDrawing(drawing2Path);
    if (!newDrawing) return false;
    std::unique_ptr<AcDbDatabase> oldDrawing = ReadDrawing(drawing1Path);
    if (!oldDrawing) return false;

    const EnabledTypeSet enabledTypes = BuildEnabledTypeSet();
    ResultBaseRefusal refusal = ResultBaseRefusal::kNone;
    const TString baseFolder = GetResultBaseFolder(&refusal);
    if (baseFolder.empty()) {
        // A relative result folder would land in whatever folder is current.
        ShowNoBaseFolder(refusal);
        return false;
    }
    const TString folder = ResultFolderFor(drawing1Path, baseFolder);
    const TString drawing1Name = ModuleString(IDS_RESULT_DRAWING1);
    const TString drawing2Name = ModuleString(IDS_RESULT_DRAWING2);
    const TString resultFileName = ModuleString(IDS_RESULT_FILE);
    // Where the three files are once the run is over; the result file names these.
    const TString resultPath1 = folder + drawing1Name;
    const TString resultPath2 = folder + drawing2Name;
    const TString resultFile = folder + resultFileName;
    // Made here unless it exists; a link, another user's folder or a file in its place is refused,
    // and so is an earlier result whose files a link or something else than a file of ours holds.
    // Each step starts with no last error, so that a failure says only what that step met.
    SetLastError(ERROR_SUCCESS);
    HeldResultFolder held(folder);
    if (!held.isHeld()) {
        ShowSaveFailure(folder);
        return false;
    }
    if (const TString* refused = held.refusedName({&drawing1Name, &drawing2Name, &resultFileName})) {
        ShowSaveFailure(folder + *refused);
        return false;
    }
    TString ownNames = drawing1Name + TCHAR(0) + drawing2Name + TCHAR(0) + resultFileName + TCHAR(0);
    SetLastError(ERROR_SUCCESS);
    StagedResultFolder staged(held, ownNames);
    if (!staged.isHeld()) {
        ShowSaveFailure(folder);
        return false;
    }
    const TString stagedResultFile = staged.path() + resultFileName;
    // Each run's result file holds that run's lines alone, from its first write: a result file that
    // takes no writes fails the job before anything else is written.
    SetLastError(ERROR_SUCCESS);
    if (!staged.acceptsFile(resultFileName) ||
        !WriteResultFilePaths(resultPath1.c_str(), resultPath2.c_str(), stagedResultFile.c_str())) {
        ShowSaveFailure(resultFile);
        return false;
    }

    bool resultWritten = false;
    SetLastError(ERROR_SUCCESS);
    {
        ModuleResourceScope resources;
        WaitIndicator wait(ResultLabelFor(drawing1Path).c_str());
        resultWritten = CompareDrawings(oldDrawing.get(), newDrawing.get(), enabledTypes, stagedResultFile.c_str(), &wait);
    }
    // Counts that are not this comparison's must never be shown.
    if (!resultWritten) {
        ShowSaveFailure(resultFile);
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    if (!WriteConversionLosses(oldDrawing.get(), newDrawing.get(), stagedResultFile.c_str())) {
        ShowSaveFailure(resultFile);
        return false;
    }
    ResultWait resultWait(showResult);

    SetLastError(ERROR_SUCCESS);
    if (!staged.acceptsFile(drawing1Name) || oldDrawing->saveAs((staged.path() + drawing1Name).c_str()) != Acad::eOk) {
        ShowSaveFailure(resultPath1);
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    if (!staged.acceptsFile(drawing2Name) || newDrawing->saveAs((staged.path() + drawing2Name).c_str()) != Acad::eOk) {
        ShowSaveFailure(resultPath2);
        return false;
    }
    oldDrawing.reset();
    newDrawing.reset();
    SetLastError(ERROR_SUCCESS);
    if (!staged.replace(held)) {
        ShowSaveFailure(folder);
        return false;
    }
    // Still held: what is shown is read from this run's files.
    if (showResult) {
        ShowCompareResult(resultPath1.c_str(), resultPath2.c_str(), resultFile.c_str());
        resultWait.drawResult();
    }
    return true;
}

}  // namespace

bool RunCompareJob(const TCHAR* drawing1Path, const TCHAR* drawing2Path, bool showResult)
{
    // Any allocation that fails ends the job here, once the drawings and everything else it held
    // are released: the result folder is as it was (or this run's, whole, when only showing it
    // failed), and the host goes on.
    try {
        return CompareIntoResultFolder(drawing1Path, drawing2Path, showResult);
    } catch (const std::bad_alloc&) {
        ShowNotEnoughMemory(drawing1Path, drawing2Path);
        return false;
    }
}
