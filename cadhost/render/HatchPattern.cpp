#include "HatchPattern.h"

#include "EntityData.h"

#include <adslib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180;

struct PatternLine {
    double angle = 0;
    QPointF base, offset;
    std::vector<double> dashes;
};

// The definition lines after group 78, in the order the groups come; a line cut short ends the
// list there.
std::vector<PatternLine> ReadPatternLines(const EntityData& hatch)
{
    std::vector<PatternLine> lines;
    const resbuf* countItem = hatch.find(78);
    if (!countItem) return lines;
    const int count = EntityData::IntegerOf(countItem);
    const resbuf* at = countItem->rbnext;
    const auto real = [&at](int code, double& value) {
        if (!at || at->restype != code) return false;
        value = EntityData::RealOf(at);
        at = at->rbnext;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        PatternLine line;
        double x = 0, y = 0, dx = 0, dy = 0;
        if (!real(53, line.angle) || !real(43, x) || !real(44, y) || !real(45, dx) || !real(46, dy)) break;
        line.base = QPointF(x, y);
        line.offset = QPointF(dx, dy);
        if (!at || at->restype != 79) break;
        const int dashCount = EntityData::IntegerOf(at);
        at = at->rbnext;
        for (int d = 0; d < dashCount; ++d) {
            double length = 0;
            if (!real(49, length)) break;
            line.dashes.push_back(length);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Appends the dashes of one stretch [from, to] of a line (positions along it from its origin).
// False once more than `room` segments would be needed.
bool AddDashes(QPointF origin, QPointF direction, double from, double to, const std::vector<double>& dashes, double period,
               size_t& room, std::vector<QPointF>& segments)
{
    const auto add = [&](double a, double b) {
        if (room == 0) return false;
        --room;
        segments.push_back(origin + direction * a);
        segments.push_back(origin + direction * b);
        return true;
    };
    if (dashes.empty() || !(period > 0)) return add(from, to);
    if ((to - from) / period > static_cast<double>(room) + 1) return false;  // too fine to draw dash by dash
    // Every repetition of the dashes that reaches into the stretch.
    for (double start = std::floor(from / period) * period; start < to; start += period) {
        double at = start;
        for (double dash : dashes) {
            const double length = std::abs(dash);
            if (dash >= 0) {
                const double a = std::max(at, from), b = std::min(at + length, to);
                if (dash == 0 ? (at >= from && at <= to && !add(at, at)) : (a < b && !add(a, b))) return false;
            }
            at += length;
        }
    }
    return true;
}

}  // namespace

bool HatchPatternSegments(const EntityData& hatch, const std::vector<std::vector<QPointF>>& loops, size_t mostSegments,
                          std::vector<QPointF>& segments)
{
    const std::vector<PatternLine> lines = ReadPatternLines(hatch);
    if (lines.empty()) return false;
    const size_t start = segments.size();
    size_t room = mostSegments;
    const auto tooMany = [&] {
        segments.resize(start);
        return false;
    };
    for (const PatternLine& line : lines) {
        const QPointF d(std::cos(line.angle * kDegree), std::sin(line.angle * kDegree));
        const QPointF n(-d.y(), d.x());
        // Across the lines the family repeats every `spacing`; along them each line k starts
        // `shift` further than the one before.
        const double spacing = n.x() * line.offset.x() + n.y() * line.offset.y();
        const double shift = d.x() * line.offset.x() + d.y() * line.offset.y();
        if (!(std::abs(spacing) > 1e-9) || !std::isfinite(spacing) || !std::isfinite(shift)) continue;
        const auto across = [&](QPointF p) { return (n.x() * (p.x() - line.base.x()) + n.y() * (p.y() - line.base.y())) / spacing; };
        const auto along = [&](QPointF p) { return d.x() * (p.x() - line.base.x()) + d.y() * (p.y() - line.base.y()); };
        double low = INFINITY, high = -INFINITY;
        for (const std::vector<QPointF>& ring : loops) {
            for (QPointF p : ring) {
                low = std::min(low, across(p));
                high = std::max(high, across(p));
            }
        }
        if (!(low <= high)) continue;
        const double first = std::ceil(low), last = std::floor(high);
        if (last - first + 1 > static_cast<double>(room)) return tooMany();
        if (last < first) continue;
        const size_t count = static_cast<size_t>(last - first) + 1;
        // Where each line crosses the boundary, by position along the line: edge by edge, over
        // the lines the edge spans; an edge crosses line k when its ends lie on both sides.
        std::vector<std::vector<double>> crossings(count);
        for (const std::vector<QPointF>& ring : loops) {
            for (size_t i = 0; i < ring.size() && ring.size() > 1; ++i) {
                const QPointF a = ring[i], b = ring[(i + 1) % ring.size()];
                const double sa = across(a), sb = across(b);
                const double from = std::max(std::ceil(std::min(sa, sb)), first), to = std::min(std::floor(std::max(sa, sb)), last);
                for (double k = from; k <= to; ++k) {
                    if ((sa > k) == (sb > k)) continue;
                    const double ta = along(a), tb = along(b);
                    crossings[static_cast<size_t>(k - first)].push_back(ta + (tb - ta) * (k - sa) / (sb - sa));
                }
            }
        }
        double period = 0;
        for (double dash : line.dashes) period += std::abs(dash);
        for (size_t i = 0; i < count; ++i) {
            std::vector<double>& ts = crossings[i];
            if (ts.size() < 2) continue;
            std::sort(ts.begin(), ts.end());
            const double k = first + static_cast<double>(i);
            // Line k passes through base + k offset; its dashes start there.
            const QPointF origin = line.base + line.offset * k;
            const double originAlong = k * shift;
            for (size_t j = 0; j + 1 < ts.size(); j += 2) {
                if (!AddDashes(origin, d, ts[j] - originAlong, ts[j + 1] - originAlong, line.dashes, period, room, segments)) {
                    return tooMany();
                }
            }
        }
    }
    return segments.size() > start;
}
