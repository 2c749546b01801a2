// The differences on standard output: the lines -CMPDWG prints in the console (where the result
// folder is, the counts, one line per difference), every difference listed, and under each modified
// entity what changed, one group a line.
#pragma once

#include "DifferenceList.h"

#include <string>

std::string ConsoleReport(const DifferenceList& list);

// "Drawings A and B differ", as diff -q says it, or nothing when they do not.
std::string BriefReport(const DifferenceList& list, const std::string& oldName, const std::string& newName);
