#include "TextFont.h"

#include <QFontMetricsF>

#include <unordered_map>

namespace textfont {
namespace {

constexpr int kReferencePixels = 100;

struct Measures {
    QFont font;
    QFontMetricsF metrics;
    double capHeight;
    Measures() : font(MakeFont()), metrics(font), capHeight(metrics.capHeight() > 0 ? metrics.capHeight() : kReferencePixels * 0.7) {}
    static QFont MakeFont()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(kReferencePixels);
        font.setStyleHint(QFont::SansSerif);
        return font;
    }
};

const Measures& Get()
{
    static const Measures measures;
    return measures;
}

}  // namespace

const QFont& Reference()
{
    return Get().font;
}

double CapHeightPixels()
{
    return Get().capHeight;
}

double Advance(const QString& text)
{
    // Summed per character from a table: measuring whole lines is too slow for drawings with
    // hundreds of thousands of texts, and kerning moves a line's end by less than it shows.
    static std::unordered_map<char16_t, double> advances;
    double total = 0;
    for (QChar c : text) {
        auto found = advances.find(c.unicode());
        if (found == advances.end()) found = advances.emplace(c.unicode(), Get().metrics.horizontalAdvance(c) / Get().capHeight).first;
        total += found->second;
    }
    return total;
}

double Descent()
{
    return Get().metrics.descent() / Get().capHeight;
}

}  // namespace textfont
