#include "DrawingView.h"

#include "render/DisplayList.h"
#include "render/DisplayListCache.h"
#include "render/ViewTransform.h"

#include <acdocman.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

DrawingView::DrawingView(AcApDocument* document, DisplayListCache& displayLists, QWidget* parent)
    : QWidget(parent), m_document(document), m_displayLists(displayLists)
{
    // Qt no longer erases the widget first, so paintEvent must cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is down and cursorMoved would stop in
    // between.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void DrawingView::detachDocument()
{
    m_document = nullptr;
    // The key stays as it was; the null image alone makes renderFrame draw afresh.
    m_frame = QImage();
    update();
}

QPointF DrawingView::worldAt(QPointF pixel) const
{
    // Callers cannot tell this (0, 0) from a real pick at the origin.
    if (!m_document) return {};
    const ViewTransform view(m_document->view());
    return view.isUsable() ? view.toWorld(pixel) : QPointF();
}

void DrawingView::renderFrame()
{
    const DisplayList& list = m_displayLists.displayList(m_document);
    const DocumentView& view = m_document->view();
    FrameKey key;
    key.displayList = m_displayLists.serial(m_document);
    key.centreX = view.center.x;
    key.centreY = view.center.y;
    key.height = view.height;
    key.width = view.screenWidth;
    key.screenHeight = view.screenHeight;
    key.highlighted.assign(m_document->highlighted().begin(), m_document->highlighted().end());
    // Highlighted ids are compared in order, so the same set in another order also renders again.
    if (!m_frame.isNull() && key == m_frameKey) return;

    std::vector<int> highlighted;
    for (const AcDbObjectId& id : key.highlighted) {
        const int index = list.entityIndex(id);
        // A highlighted id with no entity in the list has a negative index and is left out.
        if (index >= 0) highlighted.push_back(index);
    }
    // The null image makes paintEvent fill the background.
    if (view.screenWidth <= 0 || view.screenHeight <= 0) {
        m_frame = QImage();
        return;
    }
    if (m_frame.width() != view.screenWidth || m_frame.height() != view.screenHeight) {
        m_frame = QImage(view.screenWidth, view.screenHeight, QImage::Format_RGB32);
    }
    m_renderer.render(list, view, highlighted, m_frame);
    m_frameKey = std::move(key);
}

void DrawingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (width() <= 0 || height() <= 0) return;
    if (m_document) renderFrame();
    if (!m_document || m_frame.isNull()) {
        painter.fillRect(rect(), QColor::fromRgb(DrawingRenderer::kBackground));
        return;
    }
    painter.drawImage(0, 0, m_frame);
    // The window may be larger than the view it shows until the document hears of the new size.
    if (m_frame.width() < width()) painter.fillRect(m_frame.width(), 0, width() - m_frame.width(), height(), QColor::fromRgb(DrawingRenderer::kBackground));
    if (m_frame.height() < height()) painter.fillRect(0, m_frame.height(), width(), height() - m_frame.height(), QColor::fromRgb(DrawingRenderer::kBackground));
}

void DrawingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A window folded to nothing keeps the last size it had: a view of no size has no shape, and
    // the view's width (height times width over height in pixels) must stay defined.
    if (!m_document || width() <= 0 || height() <= 0) return;
    DocumentView view = m_document->view();
    if (view.screenWidth == width() && view.screenHeight == height()) return;
    view.screenWidth = width();
    view.screenHeight = height();
    acDocManager->setView(m_document, view, false);
}

void DrawingView::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (!m_document || notches == 0) return;
    emit activationWanted();
    if (!m_document) return;
    const ViewTransform transform(m_document->view());
    if (!transform.isUsable()) return;
    // Each notch forward halves the height; the point under the cursor stays where it is.
    const double factor = std::pow(2.0, -notches);
    const QPointF anchor = transform.toWorld(event->position());
    DocumentView view = m_document->view();
    view.height *= factor;
    view.center = AcGePoint2d(anchor.x() + (view.center.x - anchor.x()) * factor, anchor.y() + (view.center.y - anchor.y()) * factor);
    acDocManager->setView(m_document, view, false);
    event->accept();
}

void DrawingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        emit activationWanted();
        m_panning = true;
        m_panFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() == Qt::LeftButton && m_document) emit pointPicked(worldAt(event->position()));
}

void DrawingView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_document) return;
    if (m_panning) {
        const ViewTransform transform(m_document->view());
        if (transform.isUsable()) {
            // The drawing follows the mouse: the centre moves the other way.
            const QPointF moved = event->position() - m_panFrom;
            DocumentView view = m_document->view();
            // Pixels run down and the drawing's y runs up, hence the plus. At scale 4, a move of
            // (20, 8) pixels shifts the centre by (-5, +2).
            view.center = AcGePoint2d(view.center.x - moved.x() / transform.scale(), view.center.y + moved.y() / transform.scale());
            acDocManager->setView(m_document, view, false);
        }
        // Each move is measured from the last one, not from the press, because the view has
        // already taken up the earlier steps.
        m_panFrom = event->position();
    }
    // Read after the pan, so the coordinates belong to the new view.
    emit cursorMoved(worldAt(event->position()));
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && m_panning) {
        m_panning = false;
        unsetCursor();
    }
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click of the wheel shows the whole drawing, as in the host.
    if (event->button() == Qt::MiddleButton && m_document) {
        acDocManager->zoomExtents(m_document);
        return;
    }
    // Qt's default passes the event to mousePressEvent, so a left double click picks a second
    // point.
    QWidget::mouseDoubleClickEvent(event);
}

void DrawingView::keyPressEvent(QKeyEvent* event)
{
    if (!m_keyboardTarget) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Later keys reach the target by focus; this one was already delivered here and must be sent
    // on by hand.
    m_keyboardTarget->setFocus();
    QCoreApplication::sendEvent(m_keyboardTarget, event);
}
