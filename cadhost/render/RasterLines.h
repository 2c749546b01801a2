// Solid lines one pixel wide written straight into an image, for the many short lines of a large
// drawing: far cheaper per line than a painter, which keeps the dashed and filled work.
#pragma once

#include <QImage>
#include <QPointF>

#include <cstdint>
#include <vector>

// Pairs of end points in pixels; pixels outside the image are left alone.
void DrawSolidLines(QImage& image, const std::vector<QPointF>& pairs, uint32_t rgb);
