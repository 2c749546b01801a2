/*
 * Picks the font a dialog template asks for, measures its average letter width and its height, and
 * scales template coordinates by these base units.
 */
#include "DialogUnits.h"

#include "afxresource.h"
#include "winresrc.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <cstring>

namespace cadmfc {

QFont DialogFont(const AFX_RC_DIALOG& dialog)
{
    QFont font = QApplication::font();
    if (!(dialog.style & DS_SETFONT) || !dialog.fontFace || !*dialog.fontFace) return font;
    // Either name keeps the default font's family; size, weight and slant still come from the
    // template.
    const bool shellFont = std::strcmp(dialog.fontFace, "MS Shell Dlg") == 0 ||
                           std::strcmp(dialog.fontFace, "MS Shell Dlg 2") == 0;
    if (!shellFont) font.setFamily(QString::fromUtf8(dialog.fontFace));
    if (dialog.fontPointSize > 0) font.setPointSize(dialog.fontPointSize);
    if (dialog.fontWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(dialog.fontWeight, 1, 1000)));
    font.setItalic(dialog.fontItalic);
    return font;
}

BaseUnits MeasureBaseUnits(const QFont& font)
{
    // The platform's own rule: the width of the 52 letters, halved per letter pair and rounded.
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    BaseUnits units;
    // A width of 338 gives 13 per letter pair, then 14 / 2 = 7; the floor of 1 keeps a base unit
    // from being zero.
    units.x = std::max(1, (width / 26 + 1) / 2);
    units.y = std::max(1, metrics.height());
    return units;
}

int DialogUnitsToPixels(int units, int baseUnit, int divisor)
{
    // MulDiv: rounded to the nearest pixel, halves away from zero.
    const long long product = static_cast<long long>(units) * baseUnit;
    // 7 units at base 6 with divisor 4 make (42 + 2) / 4 = 11; -7 units make -11.
    return static_cast<int>(product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor));
}

}  // namespace cadmfc
