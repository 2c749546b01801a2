// The result file "cmp.txt" of one comparison: where the two result drawings lie, one entry per
// difference, and the number of entries of each category. Every access is one key through the
// profile functions, so the file is written while the comparison runs and read back when shown.
// A layer of its own under the engine, which writes it, and the results, which read it.
#pragma once

#include <standin_os.h>
#include <tchar.h>

#include <vector>

// The three difference categories name the entry sections, the keys of COUNT and the status of a row.
#define RESULT_SECTION_DIFF _T("DIFF")
#define RESULT_SECTION_DELETE _T("DELETE")
#define RESULT_SECTION_ADD _T("ADD")
#define RESULT_SECTION_COUNT _T("COUNT")
#define RESULT_SECTION_FILE _T("FILE")
#define RESULT_SECTION_PAIR _T("PAIR")
#define RESULT_SECTION_LOSS _T("LOSS")
#define RESULT_KEY_OLD _T("OLD")
#define RESULT_KEY_NEW _T("NEW")

struct ResultRow {
    TString handle;    // the entity's handle text
    TString typeName;  // the entity type's name
    TString status;    // the category: DIFF, DELETE or ADD
};

// FILE: the full paths of "compare1.dwg" and "compare2.dwg" in the result folder, OLD then NEW.
// Each write answers whether the file took it (held writes always do; their end tells).
bool WriteResultFilePaths(const TCHAR* oldResultDrawing, const TCHAR* newResultDrawing,
                          const TCHAR* resultFilePath);

// Entry number index (from 0, per category) of section DIFF, DELETE or ADD: handle text "_" type name.
bool WriteResultEntry(const TCHAR* section, int index, const TCHAR* handleText, const TCHAR* typeName,
                      const TCHAR* resultFilePath);

// COUNT: DIFF, DELETE, ADD, in this order, written at the end of a comparison.
bool WriteResultCounts(int diffCount, int deleteCount, int addCount, const TCHAR* resultFilePath);

// PAIR: an old entity and the new one it was paired with by geometry, old handle = new handle.
// Written after COUNT, so that a reader that knows only the other sections finds them as before.
bool WriteResultPair(const TCHAR* oldHandleText, const TCHAR* newHandleText, const TCHAR* resultFilePath);

// Drops a PAIR section an earlier comparison left in the file, so that its pairs are never read as
// this one's. Nothing is written when there is none.
bool ForgetResultPairs(const TCHAR* resultFilePath);

// The new handle PAIR gives the old one; empty when it gives none (the counterpart has the handle).
TString ReadResultPair(const TCHAR* oldHandleText, const TCHAR* resultFilePath);

// LOSS: entities of Drawing 1 (OLD) or Drawing 2 (NEW) that the host read from a DWG file but could
// not carry into the drawing, so that they were not compared: key index (from 0) = drawing "_"
// count "_" type name. Written after COUNT, only when something was lost, so that a reader that
// knows only the other sections finds them as before and a result without losses holds none.
struct ResultLoss {
    TString drawing;   // RESULT_KEY_OLD or RESULT_KEY_NEW
    unsigned count = 0;
    TString typeName;  // the entity type, as the drawing file names it (it may hold underscores)
};
bool WriteResultLoss(int index, const ResultLoss& loss, const TCHAR* resultFilePath);
// The entries from 0 on, up to the first missing key; an entry that does not read as written is
// passed over.
std::vector<ResultLoss> ReadResultLosses(const TCHAR* resultFilePath);

// The category's rows in entry order: entries 0 to COUNT - 1 of the section, each split at its first
// underscore; a missing entry or one without an underscore gives no row. A missing file or count
// gives no rows. A read that runs out of memory throws std::bad_alloc rather than give fewer rows.
std::vector<ResultRow> ReadResultSection(const TCHAR* section, const TCHAR* resultFilePath);

// Holds the result file's writes in memory for a scope and writes the file once when it ends: the
// comparison writes one key per difference, and rewriting the file each time would cost the square
// of its size. Reads inside the scope see the held writes. A scope left by an exception writes
// nothing.
class DeferredResultWrites {
public:
    explicit DeferredResultWrites(const TCHAR* resultFilePath);
    ~DeferredResultWrites();
    // Writes the file now; false when it could not be written (nothing held: true).
    bool finish();
    DeferredResultWrites(const DeferredResultWrites&) = delete;
    DeferredResultWrites& operator=(const DeferredResultWrites&) = delete;

private:
    TString m_path;
    int m_uncaught;
    bool m_deferred = false;
};
