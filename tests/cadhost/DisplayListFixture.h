// Display lists of small drawings written in the test: the drawing is read into a database of the
// fixture's own and its list built as the window builds it.
#pragma once

#include "DrawingSnippets.h"
#include "HostWindowFixture.h"

#include <render/DisplayList.h>
#include <render/DisplayListBuilder.h>

#include <memory>
#include <string>

class DisplayListFixture : public ::testing::Test {
protected:
    void SetUp() override { hostwindow::Application(); }

    std::unique_ptr<DisplayList> Build(const std::string& dxf)
    {
        const std::string path = dir.File("drawing.dxf");
        fixtures::WriteBytes(path, dxf);
        database = std::make_unique<AcDbDatabase>(false, false);
        if (database->readDwgFile(fixtures::T(path).c_str()) != Acad::eOk) return nullptr;
        return BuildDisplayList(database.get());
    }

    fixtures::ScratchDir dir;
    std::unique_ptr<AcDbDatabase> database;
};

// The colour of the primitive whose box holds the point, or -1 when none is drawn there.
inline long ColourAt(const DisplayList& list, double x, double y)
{
    for (const Primitive& primitive : list.content.primitives) {
        const WorldBox& b = primitive.box;
        if (b.minX - 1e-9 <= x && x <= b.maxX + 1e-9 && b.minY - 1e-9 <= y && y <= b.maxY + 1e-9) return primitive.rgb;
    }
    return -1;
}
