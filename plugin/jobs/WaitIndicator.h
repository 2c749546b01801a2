// What the user sees while a comparison runs: the wait window with the drawing's label and the
// hourglass where the host has windows, one updating line of the command line where it has none.
#pragma once

#include "engine/CompareProgress.h"

#include <standin_os.h>

#include <memory>

class CDlgWait;
class CWaitCursor;

class WaitIndicator : public CompareProgress {
public:
    explicit WaitIndicator(const TCHAR* label);
    ~WaitIndicator() override;
    void entitiesDone(size_t done, size_t total) override;
    // Said on the command line once the wait is over, with the option that would compare them.
    void drawingsLookUnrelated() override;

private:
    void sayUnrelated() const;

    TString m_label;
    int m_lastPercent = -1;
    bool m_unrelated = false;
    std::unique_ptr<CDlgWait> m_window;
    std::unique_ptr<CWaitCursor> m_cursor;
};

// From the comparison's end until its result is on the screen the host processes no input either:
// the saves, the opening of both result drawings and their first drawing take seconds for a large
// pair. Where the host has windows the wait cursor stays up meanwhile and, when the result is to
// be shown, a line on the command line says what goes on and the result windows are drawn before
// the wait ends, so that the host never looks idle. A message to the user ends the wait.
class ResultWait {
public:
    explicit ResultWait(bool showingResult);
    ~ResultWait();
    ResultWait(const ResultWait&) = delete;
    ResultWait& operator=(const ResultWait&) = delete;
    // The result is open: its windows are drawn now, under the wait cursor.
    void drawResult();
    void end();

private:
    std::unique_ptr<CWaitCursor> m_cursor;
};

// A message of the job for the user: a message box with an OK button where the host has windows.
void ShowJobMessage(const TCHAR* text);
