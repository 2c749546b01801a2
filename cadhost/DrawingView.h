// A drawing window's view: paints its document's model space as the document's view says (centre,
// height, size in pixels), zooms with the wheel about the cursor and pans with the middle button.
// The view never owns its document; the document's host detaches it before the document goes.
#pragma once

#include "render/DrawingRenderer.h"

#include <dbid.h>

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class AcApDocument;
class DisplayListCache;

class DrawingView : public QWidget {
    Q_OBJECT

public:
    DrawingView(AcApDocument* document, DisplayListCache& displayLists, QWidget* parent = nullptr);

    AcApDocument* document() const { return m_document; }
    void detachDocument();
    // Keys typed while the view has the focus go to the command line.
    void setKeyboardTarget(QWidget* target) { m_keyboardTarget = target; }
    QPointF worldAt(QPointF pixel) const;
    const DrawingRenderer::Statistics& lastFrame() const { return m_renderer.statistics(); }

signals:
    void cursorMoved(QPointF world);
    void pointPicked(QPointF world);
    // The user works in this view with the wheel or the middle button, which do not activate a
    // window by themselves as a click does: its document becomes the current one first.
    void activationWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the last picture was made from: it is painted again only when one of these changed.
    struct FrameKey {
        uint64_t displayList = 0;
        double centreX = 0, centreY = 0, height = 0;
        int width = 0, screenHeight = 0;
        std::vector<AcDbObjectId> highlighted;
        bool operator==(const FrameKey& other) const = default;
    };
    void renderFrame();

    AcApDocument* m_document;
    DisplayListCache& m_displayLists;
    QPointer<QWidget> m_keyboardTarget;
    DrawingRenderer m_renderer;
    QImage m_frame;
    FrameKey m_frameKey;
    bool m_panning = false;
    QPointF m_panFrom;
};
