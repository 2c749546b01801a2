// The differences on standard output: the lines -CMPDWG prints in the console (the counts, one line
// per difference), every difference listed, and under each modified entity what changed, one group a
// line. Where the result folder is goes to standard error, and only when asked for.
#pragma once

#include "DifferenceList.h"

#include <string>

std::string ConsoleReport(const DifferenceList& list);

// "Drawings A and B differ", as diff -q says it, or nothing when they do not.
std::string BriefReport(const DifferenceList& list, const std::string& oldName, const std::string& newName);
