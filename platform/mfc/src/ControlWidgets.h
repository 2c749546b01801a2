// The Qt widgets behind the controls that need more than a stock widget: the static text (it
// erases its background and asks its parent for its colours before it paints), the owner-drawn
// button (its owner paints it), the check box that does not toggle itself (BS_CHECKBOX), and the
// report list view, which tells its parent about clicks once the click's selection is made.
#pragma once

#include "windef.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>

namespace cadmfc {

class StaticText : public QLabel {
public:
    explicit StaticText(QWidget* parent) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

class OwnerDrawButton : public QAbstractButton {
public:
    explicit OwnerDrawButton(QWidget* parent) : QAbstractButton(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CheckBoxWidget : public QCheckBox {
public:
    CheckBoxWidget(QWidget* parent, bool toggles) : QCheckBox(parent), m_toggles(toggles) {}

protected:
    void nextCheckState() override;

private:
    bool m_toggles;
};

class ListViewWidget : public QTreeWidget {
public:
    explicit ListViewWidget(QWidget* parent) : QTreeWidget(parent) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void NotifyClick(UINT code, const QPoint& position);
};

}  // namespace cadmfc
