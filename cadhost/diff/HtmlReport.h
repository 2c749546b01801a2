// The report to look at: one HTML file with everything in it (pictures as data URLs, its style and
// its script inline, nothing fetched). The summary, the differences counted by status and type, a
// list of them that filters by status and by type, and per difference the old and the new picture
// (a click enlarges it) with what changed beside it. A status shows as a word and a symbol as well
// as its colour.
#pragma once

#include "DifferenceList.h"

#include <functional>
#include <string>
#include <vector>

struct DifferencePicture;

struct HtmlReportStyle {
    uint32_t deletedRgb = 0xFF0000;  // the status colours of the result drawings
    uint32_t modifiedRgb = 0xFFFF00;
    uint32_t addedRgb = 0x00FF00;
    size_t maxPictures = 200;  // differences with pictures, shared by status; the rest are listed without
};

// Which differences get pictures: the statuses take turns (modified, deleted, added), each its next
// difference in list order, until maxPictures are given or none is left; so a status with few
// differences has all its pictures, and the rest share what is left.
std::vector<bool> PicturedDifferences(const DifferenceList& list, size_t maxPictures);

// picture(i) draws the pictures of difference i.
std::string HtmlReport(const DifferenceList& list, const HtmlReportStyle& style,
                       const std::function<DifferencePicture(size_t)>& picture);
