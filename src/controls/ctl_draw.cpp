/*
 * Implements the glyph looks declared in ctl_draw.h: embossed disabled, grey inactive and
 * colour-keyed transparency. Each routine first converts its input to 32-bit ARGB, so per-pixel
 * reads and writes behave alike for any source format, and returns a new image.
 */
#include "controls/ctl_draw.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace ctl {

namespace {

bool isMask(QRgb pixel, const QColor &maskColor)
{
    if (qAlpha(pixel) == 0)
        return true;
    // Only the RGB bits are compared, so a pixel of the mask colour counts as mask whatever its
    // alpha; an invalid maskColor leaves only fully transparent pixels as mask.
    return maskColor.isValid() && (pixel & 0xFFFFFF) == (maskColor.rgb() & 0xFFFFFF);
}

} // namespace

QImage MakeDisabledGlyph(const QImage &glyph, const QColor &maskColor, const QColor &background,
                         bool raised, const QColor &highlight, const QColor &shadow)
{
    const QImage src = glyph.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    // An invalid background gives a fully transparent canvas.
    out.fill(background.isValid() ? background.rgba() : qRgba(0, 0, 0, 0));
    const int w = src.width();
    const int h = src.height();
    // The highlight pass runs first so the shadow pass overwrites it: glyph pixel (2,3) puts
    // highlight at (3,4), which ends as shadow if (3,4) is itself a glyph pixel.
    if (raised) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!isMask(src.pixel(x, y), maskColor) && x + 1 < w && y + 1 < h)
                    out.setPixel(x + 1, y + 1, highlight.rgba());
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!isMask(src.pixel(x, y), maskColor))
                out.setPixel(x, y, shadow.rgba());
    return out;
}

QImage MakeDisabledGlyphDefault(const QImage &glyph, const QColor &maskColor)
{
    const QPalette pal = QApplication::palette();
    return MakeDisabledGlyph(glyph, maskColor, QColor(), true, pal.color(QPalette::Light),
                             pal.color(QPalette::Dark));
}

QImage MakeGrayGlyph(const QImage &glyph, const QColor &buttonFace)
{
    QImage out = glyph.convertToFormat(QImage::Format_ARGB32);
    const QRgb face = buttonFace.rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            if (qAlpha(p) == 0 || (p & 0xFFFFFF) == face)
                continue;
            // The weights sum to 256, so white stays 255; alpha is kept.
            const int grey = (77 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p)) / 256;
            out.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(p)));
        }
    }
    return out;
}

QImage ApplyTransparentColor(const QImage &glyph, const QColor &transparent)
{
    QImage out = glyph.convertToFormat(QImage::Format_ARGB32);
    if (!transparent.isValid())
        return out;
    const QRgb key = transparent.rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if ((out.pixel(x, y) & 0xFFFFFF) == key)
                out.setPixel(x, y, qRgba(0, 0, 0, 0));
    return out;
}

} // namespace ctl
