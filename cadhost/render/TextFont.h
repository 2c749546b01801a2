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

// While one lives on a thread other than the first, Advance only reads the characters measured
// already: one not yet measured counts nothing and is noted here, and the text is drawn again on
// the first thread, which measures it. (The font is the first thread's.)
class KnownAdvancesOnly {
public:
    KnownAdvancesOnly();
    ~KnownAdvancesOnly();
    KnownAdvancesOnly(const KnownAdvancesOnly&) = delete;
    KnownAdvancesOnly& operator=(const KnownAdvancesOnly&) = delete;
    bool missed() const { return m_missed; }
    void reset() { m_missed = false; }

private:
    bool m_missed = false;
    bool* m_outer = nullptr;
};

}  // namespace textfont
