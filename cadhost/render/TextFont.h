// The one font the drawing windows write texts in, and its measures in text units (one unit is
// the height of a capital letter, which is what a drawing's text height means).
#pragma once

#include <QFont>
#include <QString>

namespace textfont {

// The font at its reference pixel size, and that size's capital height in pixels.
const QFont& Reference();
double CapHeightPixels();
// The length of a line of text, in text units.
double Advance(const QString& text);
// How far the descenders reach below the baseline, in text units.
double Descent();

}  // namespace textfont
