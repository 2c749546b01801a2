// The report to look at: one HTML file with everything in it (pictures as data URLs, its style and
// its script inline, nothing fetched). The summary, a list of the differences that filters by status
// and by type, and per difference the old and the new picture with what changed beside it.
#pragma once

#include "DifferenceList.h"

#include <functional>
#include <string>

struct DifferencePicture;

struct HtmlReportStyle {
    uint32_t deletedRgb = 0xFF0000;  // the status colours of the result drawings
    uint32_t modifiedRgb = 0xFFFF00;
    uint32_t addedRgb = 0x00FF00;
    size_t maxPictures = 200;  // differences with pictures; the rest are listed without
};

// picture(i) draws the pictures of difference i.
std::string HtmlReport(const DifferenceList& list, const HtmlReportStyle& style,
                       const std::function<DifferencePicture(size_t)>& picture);
