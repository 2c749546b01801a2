// Draws the plug-in's banner (bitmap 209: 455 by 37 pixels, 256 colours) and product icon
// (icon 208: 32 by 32 pixels, one image in 16 and one in 256 colours) and writes them as Windows
// BMP and ICO files next to the resource script. Run by hand when the art changes; its output is
// kept in the tree, so the build needs neither this program nor its fonts:
//   g++ -std=c++20 -fPIC MakeArt.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-art
//   QT_QPA_PLATFORM=offscreen /tmp/make-art plugin/resources
#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <cstdio>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The information header, palette and pixels of a paletted image, rows bottom up. For an icon the
// height is doubled and a 1-bit transparency mask follows the pixels.
std::vector<uint8_t> Dib(const QImage& indexed, int bits, bool withMask)
{
    const int width = indexed.width();
    const int height = indexed.height();
    const int colours = 1 << bits;
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    const int maskRowBytes = ((width + 31) / 32) * 4;
    std::vector<uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(withMask ? height * 2 : height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, 0);  // no compression
    Put32(out, static_cast<uint32_t>(rowBytes * height + (withMask ? maskRowBytes * height : 0)));
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, static_cast<uint32_t>(colours));
    Put32(out, 0);
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < colours; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.push_back(static_cast<uint8_t>(qBlue(c)));
        out.push_back(static_cast<uint8_t>(qGreen(c)));
        out.push_back(static_cast<uint8_t>(qRed(c)));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
        for (int x = 0; x < width; ++x) {
            const int index = indexed.pixelIndex(x, y);
            if (bits == 8) {
                row[static_cast<size_t>(x)] = static_cast<uint8_t>(index);
            } else {
                row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    if (withMask) {
        // Every pixel opaque: the icon fills its square.
        out.insert(out.end(), static_cast<size_t>(maskRowBytes * height), 0);
    }
    return out;
}

bool WriteFile(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

// Two overlapping drawing sheets, the old one outlined red and the new one green: what the product does.
void DrawSheets(QPainter& painter, const QRectF& area, qreal pen)
{
    const qreal w = area.width() * 0.62;
    const qreal h = area.height() * 0.7;
    const QRectF old(area.left(), area.top(), w, h);
    const QRectF fresh(area.right() - w, area.bottom() - h, w, h);
    painter.setPen(QPen(QColor(235, 235, 235), pen));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRect(old);
    painter.setPen(QPen(QColor(200, 30, 30), pen));
    painter.drawLine(old.topLeft() + QPointF(w * 0.15, h * 0.3), old.topLeft() + QPointF(w * 0.8, h * 0.3));
    painter.drawEllipse(QRectF(old.left() + w * 0.15, old.top() + h * 0.45, w * 0.35, h * 0.35));
    painter.setPen(QPen(QColor(20, 150, 40), pen));
    painter.setBrush(QColor(240, 255, 240, 220));
    painter.drawRect(fresh);
    painter.drawLine(fresh.topLeft() + QPointF(w * 0.2, h * 0.7), fresh.topLeft() + QPointF(w * 0.85, h * 0.7));
    painter.setPen(QPen(QColor(230, 190, 0), pen));
    painter.drawRect(QRectF(fresh.left() + w * 0.2, fresh.top() + h * 0.15, w * 0.4, h * 0.35));
}

QImage Banner()
{
    QImage image(455, 37, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 455, 0);
    background.setColorAt(0, QColor(16, 42, 86));
    background.setColorAt(0.7, QColor(28, 92, 140));
    background.setColorAt(1, QColor(60, 150, 170));
    painter.fillRect(image.rect(), background);
    painter.fillRect(QRect(0, 34, 455, 3), QColor(230, 190, 0));
    DrawSheets(painter, QRectF(10, 5, 36, 26), 1.2);
    QFont title("DejaVu Sans", 13, QFont::Bold);
    title.setPixelSize(17);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(58, 2, 300, 30), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Trevalo ZAD Idurazu"));
    QFont subtitle("DejaVu Sans");
    subtitle.setPixelSize(10);
    painter.setFont(subtitle);
    painter.setPen(QColor(200, 225, 240));
    painter.drawText(QRect(250, 2, 195, 30), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("drawing comparison"));
    return image;
}

QImage Icon()
{
    QImage image(32, 32, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 32, 32);
    background.setColorAt(0, QColor(16, 42, 86));
    background.setColorAt(1, QColor(40, 120, 160));
    painter.fillRect(image.rect(), background);
    DrawSheets(painter, QRectF(3, 4, 26, 24), 1.5);
    return image;
}

// A palette of the 256 colours the image uses most (at 5 bits a channel), each pixel then mapped to
// its nearest entry: smooth gradients, unlike a fixed colour cube.
QImage ToPalette256(const QImage& image)
{
    std::map<uint32_t, int> uses;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            ++uses[((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3)];
        }
    }
    std::vector<std::pair<int, uint32_t>> ranked;
    for (const auto& [key, count] : uses) ranked.emplace_back(count, key);
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
    QList<QRgb> table;
    for (size_t i = 0; i < ranked.size() && i < 256; ++i) {
        const uint32_t key = ranked[i].second;
        table.push_back(qRgb(static_cast<int>((key >> 10) << 3 | 4), static_cast<int>(((key >> 5) & 31) << 3 | 4),
                             static_cast<int>((key & 31) << 3 | 4)));
    }
    return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

// The 16 colours of the standard palette, the only ones a 16-colour icon may use.
QList<QRgb> StandardSixteen()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-art FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);

    const QImage banner = ToPalette256(Banner());
    std::vector<uint8_t> bmp{'B', 'M'};
    const std::vector<uint8_t> bannerDib = Dib(banner, 8, false);
    Put32(bmp, static_cast<uint32_t>(14 + bannerDib.size()));
    Put32(bmp, 0);
    Put32(bmp, 14 + 40 + 256 * 4);
    bmp.insert(bmp.end(), bannerDib.begin(), bannerDib.end());

    const QImage icon = Icon();
    const std::vector<uint8_t> icon16 = Dib(icon.convertToFormat(QImage::Format_Indexed8, StandardSixteen(), Qt::ThresholdDither), 4, true);
    const std::vector<uint8_t> icon256 = Dib(ToPalette256(icon), 8, true);
    std::vector<uint8_t> ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, 2);
    uint32_t at = 6 + 2 * 16;
    for (const auto* dib : {&icon16, &icon256}) {
        const bool sixteen = dib == &icon16;
        ico.push_back(32);
        ico.push_back(32);
        ico.push_back(sixteen ? 16 : 0);
        ico.push_back(0);
        Put16(ico, 1);
        Put16(ico, sixteen ? 4 : 8);
        Put32(ico, static_cast<uint32_t>(dib->size()));
        Put32(ico, at);
        at += static_cast<uint32_t>(dib->size());
    }
    ico.insert(ico.end(), icon16.begin(), icon16.end());
    ico.insert(ico.end(), icon256.begin(), icon256.end());

    if (!WriteFile(folder + "/banner.bmp", bmp) || !WriteFile(folder + "/product.ico", ico)) {
        std::fprintf(stderr, "make-art: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
