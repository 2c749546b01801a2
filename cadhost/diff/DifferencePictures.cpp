/*
 * Draws the place of one difference from both result drawings in one shared view, each at two
 * sizes, as PNG bytes. open() must succeed first: it reads the drawings and builds the display
 * lists in which picture() finds the entity's box and from which render() paints. picture() joins
 * the boxes of both sides, or takes the extents of the drawings when neither side has one, and
 * derives the view from the result.
 */
#include "DifferencePictures.h"

#include "render/DisplayList.h"
#include "render/DisplayListBuilder.h"
#include "render/ViewTransform.h"

#include <dbmain.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

std::unique_ptr<AcDbDatabase> ReadDrawing(const std::string& path, std::string& why)
{
    auto database = std::make_unique<AcDbDatabase>(false, true);
    const Acad::ErrorStatus status = database->readDwgFile(cadtext::FromUtf8(path).c_str(), 0x40, false);
    if (status != Acad::eOk) {
        why = "cannot read result drawing " + path + ": " + acadErrorStatusText(status);
        return nullptr;
    }
    return database;
}

// An empty box stands for no usable extents: the handle does not parse, the database or the
// display list does not hold the entity, or the entity is unbounded.
WorldBox BoxOf(AcDbDatabase& database, const DisplayList& list, const std::string& handle)
{
    AcDbObjectId id;
    const AcDbHandle value(cadtext::FromUtf8(handle).c_str());
    if (value.isNull() || database.getAcDbObjectId(id, false, value) != Acad::eOk) return {};
    const int index = list.entityIndex(id);
    if (index < 0) return {};
    const DisplayEntity& entity = list.entities[static_cast<size_t>(index)];
    return entity.unbounded ? WorldBox() : entity.box;
}

}  // namespace

// Defined here, where the database and display list types are complete; the header only declares
// them, and unique_ptr needs the full type to delete its object.
DifferencePictures::DifferencePictures() = default;
DifferencePictures::~DifferencePictures() = default;

bool DifferencePictures::open(const std::string& oldResultDrawing, const std::string& newResultDrawing, std::string& why)
{
    m_old = ReadDrawing(oldResultDrawing, why);
    if (!m_old) return false;
    m_new = ReadDrawing(newResultDrawing, why);
    if (!m_new) return false;
    m_oldList = BuildDisplayList(m_old.get());
    m_newList = BuildDisplayList(m_new.get());
    return m_oldList && m_newList;
}

std::string DifferencePictures::render(const DisplayList& list, const DocumentView& smallView, const WorldBox& entity, int scale)
{
    DocumentView view = smallView;
    // Only the pixel size grows with the scale; the centre and the height in drawing units stay,
    // so the large picture covers the same area at 1080 by 720.
    view.screenWidth = kWidth * scale;
    view.screenHeight = kHeight * scale;
    QImage image(view.screenWidth, view.screenHeight, QImage::Format_RGB32);
    m_renderer.render(list, view, {}, image);
    if (!entity.isEmpty()) {
        // A frame in none of the palette's status colours says which of the coloured entities
        // this picture is about.
        const ViewTransform transform(view);
        const QRectF frame = QRectF(transform.toScreen(QPointF(entity.minX, entity.maxY)),
                                    transform.toScreen(QPointF(entity.maxX, entity.minY)))
                                 .normalized()
                                 .adjusted(-kFrameGap * scale, -kFrameGap * scale, kFrameGap * scale, kFrameGap * scale);
        // The painter ends with this block, before the image is saved. Pen width and gap follow
        // the scale, so the frame keeps its proportions in the large picture.
        QPainter painter(&image);
        QPen pen(QColor::fromRgb(kFrameRgb), scale, Qt::DashLine);
        painter.setPen(pen);
        painter.drawRect(frame);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

DifferencePicture DifferencePictures::picture(const Difference& difference)
{
    DifferencePicture picture;
    if (!m_oldList || !m_newList) return picture;
    const WorldBox oldBox = difference.status != "ADD" ? BoxOf(*m_old, *m_oldList, difference.handle) : WorldBox();
    const WorldBox newBox = difference.status != "DELETE" ? BoxOf(*m_new, *m_newList, difference.newHandle.empty() ? difference.handle : difference.newHandle) : WorldBox();
    WorldBox box = oldBox;
    box.add(newBox);
    WorldBox extents = m_oldList->extents;
    extents.add(m_newList->extents);
    if (box.isEmpty()) {
        box = extents;
        picture.wholeDrawing = true;
    }
    if (box.isEmpty()) return picture;

    // Room around the entity, so that it shows where it lies: as much again as its size, and never
    // less than a little of the whole drawing (a point, a short line).
    const double size = std::max(box.width(), box.height());
    const double whole = extents.isEmpty() ? 0 : std::hypot(extents.width(), extents.height());
    // For a box 10 by 4 in drawings with a diagonal of 500, half the size is 5 but three
    // hundredths of the whole is 15, so the room is 15.
    double room = picture.wholeDrawing ? size * 0.05 : std::max(size * 0.5, whole * 0.03);
    // The room is zero when everything lies on a single point, which would give a view of no
    // height; a point at x 500000 gets 500 instead, one near the origin 1.
    if (!(room > 0)) room = std::max(1.0, std::abs(box.minX) * 1e-3);
    DocumentView view;
    view.screenWidth = kWidth;
    view.screenHeight = kHeight;
    view.center = AcGePoint2d((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
    // The height must also take in the width at the picture's 3 to 2 shape: a box 100 by 10 with
    // room 50 needs 200 * 240 / 360, about 133, rather than 110.
    view.height = std::max(box.height() + 2 * room, (box.width() + 2 * room) * kHeight / kWidth);
    const WorldBox oldFrame = picture.wholeDrawing ? WorldBox() : oldBox;
    const WorldBox newFrame = picture.wholeDrawing ? WorldBox() : newBox;
    picture.oldPng = render(*m_oldList, view, oldFrame, 1);
    picture.newPng = render(*m_newList, view, newFrame, 1);
    picture.oldLargePng = render(*m_oldList, view, oldFrame, kLargeScale);
    picture.newLargePng = render(*m_newList, view, newFrame, kLargeScale);
    return picture;
}
