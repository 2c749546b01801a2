// The differences as JSON, in the versioned shape that docs/diff-json.md describes.
#pragma once

#include "DifferenceList.h"

#include <string>

constexpr int kJsonReportVersion = 1;

std::string JsonReport(const DifferenceList& list);
