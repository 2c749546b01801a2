// Paints a display list as a view shows it: what lies outside the window is passed over at the
// level of whole entities, what is smaller than a pixel becomes a dot, lines are drawn in batches
// of one colour, and highlighted entities are drawn dashed and brighter on top.
#pragma once

#include "DisplayList.h"
#include "WorldBox.h"

#include <acdocman.h>

#include <QImage>
#include <QPointF>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QPainter;
class ViewTransform;
struct Primitive;

class DrawingRenderer {
public:
    static constexpr uint32_t kBackground = 0x212830;  // the dark model-space background

    struct Statistics {
        size_t entitiesDrawn = 0;
        size_t entitiesCulled = 0;
        size_t dots = 0;
        size_t placementsDrawn = 0;     // blocks drawn from their definitions, nested ones included
        size_t placementsLeftOut = 0;   // past the most one frame draws
        size_t patternSegments = 0;     // of pattern hatches
        size_t patternSegmentsLeftOut = 0;  // past the most one frame draws
    };

    // Paints into the image, which has the view's size in pixels. Highlighted: entity indices.
    void render(const DisplayList& list, const DocumentView& view, const std::vector<int>& highlighted, QImage& image);
    const Statistics& statistics() const { return m_statistics; }

private:
    // What one pass gathers before it paints: segments by colour, areas and texts in order.
    struct Drawn {
        const PrimitiveList* content;
        uint32_t index;
    };
    struct Batch {
        std::unordered_map<uint32_t, std::vector<QPointF>> segments;  // screen point pairs
        std::vector<Drawn> fills;
        std::vector<Drawn> texts;
        void clear();
    };

    void visit(const DisplayList& list, uint32_t entityIndex, const ViewTransform& view);
    void visitPlacements(const DisplayList& list, const DisplayEntity& entity, const ViewTransform& view, Batch& batch, bool asDots);
    bool resolve(const DisplayList& list, const StatedColour& colour, uint32_t& rgb) const;
    void gather(const PrimitiveList& content, uint32_t index, const ViewTransform& view, Batch& batch, bool asDots);
    void addSegment(QPointF from, QPointF to, uint32_t rgb, const ViewTransform& view, Batch& batch);
    void dot(QPointF world, uint32_t rgb, const ViewTransform& view);
    void paintFills(QPainter& painter, const ViewTransform& view, const Batch& batch, bool highlighted);
    void paintSegments(QPainter& painter, const Batch& batch, bool highlighted);
    void paintTexts(QPainter& painter, const ViewTransform& view, const Batch& batch, bool highlighted);

    // The frame being made: its image and what of the drawing it shows.
    QImage* m_image = nullptr;
    QRgb* m_pixels = nullptr;
    qsizetype m_stride = 0;
    WorldBox m_visible;
    Statistics m_statistics;
    Batch m_normal;
    Batch m_highlight;
    std::vector<char> m_isHighlighted;
    std::vector<uint32_t> m_near;
    std::vector<QPointF> m_scratch;
    // What blocks drawn from their definitions give in this frame, in world coordinates; it only
    // grows during a frame, so that the batches can point into it.
    PrimitiveList m_placed;
    std::vector<BlockPlacement> m_placementPath;
    std::unordered_set<std::string> m_placementsSeen;
};
