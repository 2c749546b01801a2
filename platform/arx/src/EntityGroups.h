// An entity's own groups, as the geometry reads them: its tags without the common AcDbEntity part,
// application groups ({ACAD_REACTORS ... }), extended data and embedded objects (the columns of a
// multiline text repeat its codes), so that a code the common part shares with the class's data
// (92, 48, 60) is read where the class has it. A cursor reads the runs a class repeats (vertices,
// boundary paths, knots) in order.
#pragma once

#include "DatabaseImpl.h"
#include "ExtentsGeometry.h"
#include "dxf/DxfModel.h"
#include "dxf/TagQueries.h"

#include <span>
#include <string>
#include <vector>

namespace arx {

class EntityGroups {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    EntityGroups(const dxf::Drawing& drawing, std::span<const dxf::Tag> tags) : m_drawing(drawing)
    {
        m_tags.reserve(tags.size());
        int depth = 0;
        bool inCommonPart = false;
        for (size_t i = 1; i < tags.size(); ++i) {
            const dxf::Tag& tag = tags[i];
            if (tag.code == 1001 || tag.code == 101) break;
            if (tag.code == 102) {
                std::string_view text = drawing.Bytes(tag);
                if (!text.empty() && text.front() == '{') ++depth;
                else if (depth > 0) --depth;
                continue;
            }
            if (depth > 0) continue;
            if (tag.code == 100) inCommonPart = drawing.Bytes(tag) == "AcDbEntity";
            // A writer that leaves out the class's marker ends the common part with the class's data.
            if (inCommonPart && (tag.code == 100 || dxf::IsCommonEntityGroup(tag.code))) continue;
            inCommonPart = false;
            m_tags.push_back(&tag);
        }
    }

    size_t size() const { return m_tags.size(); }
    int code(size_t i) const { return m_tags[i]->code; }
    double realAt(size_t i) const { return dxf::RealValue(m_drawing, *m_tags[i]); }
    int64_t integerAt(size_t i) const { return dxf::IntValue(m_drawing, *m_tags[i]); }
    std::string textAt(size_t i) const { return dxf::TextValue(m_drawing, *m_tags[i]); }
    // The point whose x group stands at i: its y and z follow as code + 10 and code + 20.
    geometry::Vec3 pointAt(size_t i) const
    {
        geometry::Vec3 p{realAt(i), 0, 0};
        const int c = code(i);
        if (i + 1 < size() && code(i + 1) == c + 10) {
            p.y = realAt(i + 1);
            if (i + 2 < size() && code(i + 2) == c + 20) p.z = realAt(i + 2);
        }
        return p;
    }

    size_t find(int wanted, size_t from = 0) const
    {
        for (size_t i = from; i < size(); ++i) {
            if (code(i) == wanted) return i;
        }
        return npos;
    }
    bool has(int wanted) const { return find(wanted) != npos; }
    double real(int wanted, double fallback) const
    {
        const size_t at = find(wanted);
        return at == npos ? fallback : realAt(at);
    }
    int64_t integer(int wanted, int64_t fallback) const
    {
        const size_t at = find(wanted);
        return at == npos ? fallback : integerAt(at);
    }
    geometry::Vec3 point(int wanted, const geometry::Vec3& fallback = {}) const
    {
        const size_t at = find(wanted);
        return at == npos ? fallback : pointAt(at);
    }
    // The extrusion direction (210), the world's z axis when there is none.
    geometry::Vec3 normal() const { return point(210, {0, 0, 1}); }
    // Every point of the code, in order.
    std::vector<geometry::Vec3> points(int wanted) const
    {
        std::vector<geometry::Vec3> all;
        for (size_t i = find(wanted); i != npos; i = find(wanted, i + 1)) all.push_back(pointAt(i));
        return all;
    }
    std::vector<double> reals(int wanted) const
    {
        std::vector<double> all;
        for (size_t i = find(wanted); i != npos; i = find(wanted, i + 1)) all.push_back(realAt(i));
        return all;
    }

private:
    const dxf::Drawing& m_drawing;
    std::vector<const dxf::Tag*> m_tags;
};

// Reads the groups from a place on, one expected group at a time; a group that is not where the
// layout puts it fails the read, so damaged data ends the run instead of being misread.
class GroupCursor {
public:
    GroupCursor(const EntityGroups& groups, size_t at) : m_groups(groups), m_at(at) {}

    bool is(int code) const { return m_at < m_groups.size() && m_groups.code(m_at) == code; }
    int nextCode() const { return m_at + 1 < m_groups.size() ? m_groups.code(m_at + 1) : 0; }
    bool take(int code)
    {
        if (!is(code)) return false;
        ++m_at;
        return true;
    }
    bool takeReal(int code, double& value)
    {
        if (!is(code)) return false;
        value = m_groups.realAt(m_at++);
        return true;
    }
    bool takeInteger(int code, int64_t& value)
    {
        if (!is(code)) return false;
        value = m_groups.integerAt(m_at++);
        return true;
    }
    // A point: its x group and the y and z groups that follow it.
    bool takePoint(int code, geometry::Vec3& value)
    {
        if (!is(code)) return false;
        value = m_groups.pointAt(m_at++);
        if (is(code + 10)) ++m_at;
        if (is(code + 20)) ++m_at;
        return true;
    }

private:
    const EntityGroups& m_groups;
    size_t m_at;
};

}  // namespace arx
