// The host's side of the documents in the window: one MDI child with a drawing view per open
// document, kept in step with the document manager both ways (what the manager opens, activates
// and closes, the windows follow; what the user activates or closes, the manager hears of).
#pragma once

#include <acdocman.h>

#include <QIcon>
#include <QObject>
#include <QPointF>

#include <unordered_map>

class DisplayListCache;
class DrawingView;
class QMdiArea;
class QMdiSubWindow;

class DrawingWindows : public QObject, public AcApDocumentHost {
    Q_OBJECT

public:
    DrawingWindows(QMdiArea* area, DisplayListCache& displayLists, QObject* parent = nullptr);

    DrawingView* viewOf(const AcApDocument* document) const;
    QMdiSubWindow* windowOf(const AcApDocument* document) const;
    void setKeyboardTarget(QWidget* target) { m_keyboardTarget = target; }
    // The host's icon, which each drawing window carries.
    void setWindowIcon(const QIcon& icon) { m_icon = icon; }

    void documentOpened(AcApDocument* document) override;
    void documentActivated(AcApDocument* document) override;
    void documentToBeClosed(AcApDocument* document) override;
    void viewChanged(AcApDocument* document) override;
    void redrawNeeded(AcApDocument* document) override;
    bool documentWindowArea(int& left, int& top, int& right, int& bottom) override;
    void moveDocumentWindow(AcApDocument* document, int left, int top, int width, int height) override;
    void closeDocumentWindows(AcApDocument* document) override;
    void maximizeActiveWindow() override;

signals:
    void cursorMoved(QPointF world);
    void pointPicked(QPointF world);
    // The last drawing window is gone.
    void allClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowActivated(QMdiSubWindow* window);
    void activate(DrawingView* view);
    AcApDocument* documentOf(const QObject* window) const;

    QMdiArea* m_area;
    DisplayListCache& m_displayLists;
    QWidget* m_keyboardTarget = nullptr;
    QIcon m_icon;
    std::unordered_map<const AcApDocument*, QMdiSubWindow*> m_windows;
    bool m_activating = false;
};
