// Pictures of the two result drawings around one difference, drawn offscreen by the host's own
// renderer: the recoloured copies show every entity in its status colour and the rest in grey, and
// both pictures show the same part of the drawing so that they can be set side by side. Needs the
// application object of Qt's GUI module (fonts for the texts).
#pragma once

#include "DifferenceList.h"

#include "render/DrawingRenderer.h"

#include <memory>
#include <string>

class AcDbDatabase;
class DisplayList;

struct DifferencePicture {
    std::string oldPng;  // PNG bytes; empty when there is nothing to show
    std::string newPng;
    std::string oldLargePng;  // the same view drawn kLargeScale times as large, for a closer look
    std::string newLargePng;
    bool wholeDrawing = false;  // the entity has no extents of its own: the whole drawing is shown
};

class DifferencePictures {
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 240;
    static constexpr int kLargeScale = 3;

    DifferencePictures();
    ~DifferencePictures();
    // Reads the two result drawings; false with the reason when it cannot.
    bool open(const std::string& oldResultDrawing, const std::string& newResultDrawing, std::string& why);
    DifferencePicture picture(const Difference& difference);

private:
    static constexpr uint32_t kFrameRgb = 0x8FA8C8;
    static constexpr double kFrameGap = 4;  // pixels between the entity and its frame

    std::string render(const DisplayList& list, const DocumentView& view, const WorldBox& entity, int scale);

    std::unique_ptr<AcDbDatabase> m_old;
    std::unique_ptr<AcDbDatabase> m_new;
    std::unique_ptr<DisplayList> m_oldList;
    std::unique_ptr<DisplayList> m_newList;
    DrawingRenderer m_renderer;
};
