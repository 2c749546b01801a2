// Dialog units: a quarter of the dialog font's average character width across, an eighth of its
// height down, as the platform converts templates.
#pragma once

#include "windef.h"

#include <QFont>

struct AFX_RC_DIALOG;

namespace cadmfc {

struct BaseUnits {
    int x = 0;  // average character width, pixels
    int y = 0;  // character height, pixels
};

// The font a template asks for. The platform's "MS Shell Dlg" is the desktop's dialog font: Qt's
// default font here. Faces that are not installed fall back the way the font system decides.
QFont DialogFont(const AFX_RC_DIALOG& dialog);
BaseUnits MeasureBaseUnits(const QFont& font);
int DialogUnitsToPixels(int units, int baseUnit, int divisor);

}  // namespace cadmfc
