#include "TextFont.h"

#include <QFontMetricsF>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace textfont {
namespace {

constexpr int kReferencePixels = 100;

struct Measures {
    QFont font;
    QFontMetricsF metrics;
    double capHeight;
    double descent;
    Measures()
        : font(MakeFont()), metrics(font), capHeight(metrics.capHeight() > 0 ? metrics.capHeight() : kReferencePixels * 0.7),
          descent(metrics.descent() / capHeight)
    {
    }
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

thread_local bool* t_missed = nullptr;  // set while a KnownAdvancesOnly lives on the thread

}  // namespace

KnownAdvancesOnly::KnownAdvancesOnly() : m_outer(t_missed)
{
    t_missed = &m_missed;
}

KnownAdvancesOnly::~KnownAdvancesOnly()
{
    t_missed = m_outer;
}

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
    // Read side by side under a shared lock; only the first thread measures and adds.
    static std::unordered_map<char16_t, double> advances;
    static std::shared_mutex mutex;
    double total = 0;
    for (QChar c : text) {
        {
            std::shared_lock lock(mutex);
            auto found = advances.find(c.unicode());
            if (found != advances.end()) {
                total += found->second;
                continue;
            }
        }
        if (t_missed) {
            *t_missed = true;
            continue;
        }
        std::unique_lock lock(mutex);
        auto found = advances.find(c.unicode());
        if (found == advances.end()) found = advances.emplace(c.unicode(), Get().metrics.horizontalAdvance(c) / Get().capHeight).first;
        total += found->second;
    }
    return total;
}

double Descent()
{
    return Get().descent;
}

}  // namespace textfont
