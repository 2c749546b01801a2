// An axis-aligned box in world coordinates, empty until a point is added.
#pragma once

#include <algorithm>
#include <limits>

// Gathers bounds point by point; the inverted infinite start lets the first point set all four
// sides without a flag.
struct WorldBox {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    bool isEmpty() const { return !(minX <= maxX && minY <= maxY); }
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
    void add(double x, double y)
    {
        // With the stored side as first argument, a NaN coordinate leaves it unchanged.
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void add(const WorldBox& other)
    {
        // Adding an empty box's infinite corners would stretch this one over the whole plane.
        if (other.isEmpty()) return;
        add(other.minX, other.minY);
        add(other.maxX, other.maxY);
    }
    bool intersects(const WorldBox& other) const
    {
        // Boxes that merely touch count as intersecting.
        return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
};
