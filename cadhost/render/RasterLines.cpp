/*
 * Walks each line in whole pixels with integer steps and writes the colour directly into the
 * image's memory, testing each pixel against the image's edges.
 */
#include "RasterLines.h"

#include <cmath>
#include <cstdlib>

void DrawSolidLines(QImage& image, const std::vector<QPointF>& pairs, uint32_t rgb)
{
    // Pixels are written as 32-bit QRgb values, so other formats are left untouched.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) return;
    const int width = image.width(), height = image.height();
    // Rows are stepped by their real length in memory, not by the image's width.
    const qsizetype stride = image.bytesPerLine() / 4;
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const QRgb colour = 0xFF000000u | rgb;
    constexpr double kFarthest = 1 << 24;  // callers clip to the window; this only keeps ints sane
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const QPointF a = pairs[i], b = pairs[i + 1];
        // Written as a negation so that NaN is skipped too, before the conversion to int.
        if (!(std::abs(a.x()) < kFarthest && std::abs(a.y()) < kFarthest && std::abs(b.x()) < kFarthest && std::abs(b.y()) < kFarthest)) continue;
        int x = static_cast<int>(std::floor(a.x())), y = static_cast<int>(std::floor(a.y()));
        const int x1 = static_cast<int>(std::floor(b.x())), y1 = static_cast<int>(std::floor(b.y()));
        // Bresenham's walk from one end to the other.
        const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
        const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            // A negative coordinate becomes a huge unsigned number, so one comparison covers both
            // edges.
            if (static_cast<unsigned>(x) < static_cast<unsigned>(width) && static_cast<unsigned>(y) < static_cast<unsigned>(height)) {
                pixels[y * stride + x] = colour;
            }
            if (x == x1 && y == y1) break;
            // From (0, 0) to (3, 1) the error starts at 2, and the walk paints (0, 0), (1, 0), (2,
            // 1) and (3, 1).
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += sx;
            }
            if (twice <= dx) {
                error += dx;
                y += sy;
            }
        }
    }
}
