#include "jobs/WaitIndicator.h"

#include <aced.h>

WaitIndicator::WaitIndicator(const TCHAR* label) : m_label(label ? label : _T(""))
{
    acutPrintf(_T("\n"));
}

WaitIndicator::~WaitIndicator()
{
    acutPrintf(_T("\n"));
}

void WaitIndicator::entitiesDone(size_t done, size_t total)
{
    const int percent = total ? static_cast<int>(done * 100 / total) : 100;
    if (percent == m_lastPercent) return;
    m_lastPercent = percent;
    acutPrintf(_T("\r%s: Comparing, please wait... %d%%"), m_label.c_str(), percent);
}

void ShowJobMessage(const TCHAR* text)
{
    acutPrintf(_T("\n%s\n"), text ? text : _T(""));
}
