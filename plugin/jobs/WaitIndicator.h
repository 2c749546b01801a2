// What the user sees while a comparison runs: the drawing's label and how far the comparison has
// come, on one updating line of the command line.
#pragma once

#include "engine/CompareProgress.h"

#include <TextConversion.h>

class WaitIndicator : public CompareProgress {
public:
    explicit WaitIndicator(const TCHAR* label);
    ~WaitIndicator() override;
    void entitiesDone(size_t done, size_t total) override;

private:
    TString m_label;
    int m_lastPercent = -1;
};

// A message of the job for the user (a message box where the host has windows).
void ShowJobMessage(const TCHAR* text);
