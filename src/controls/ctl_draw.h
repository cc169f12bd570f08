#pragma once

// Small drawing routines shared by the controls: shortening a caption to a
// width, and the disabled (embossed) and inactive (grey) looks of a glyph.
// Glyph images are ARGB: a fully transparent pixel is "no glyph here".

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QString>

namespace ctl {

// The disabled look of a glyph: transparent pixels (and pixels of maskColor,
// when it is valid) become background; every other pixel is drawn in the
// shadow colour over, when raised, a copy in the highlight colour shifted one
// pixel right and down.
QImage MakeDisabledGlyph(const QImage &glyph, const QColor &maskColor, const QColor &background,
                         bool raised, const QColor &highlight, const QColor &shadow);
// MakeDisabledGlyph over a transparent background with the application
// palette's highlight (light) and shadow (dark) colours, raised.
QImage MakeDisabledGlyphDefault(const QImage &glyph, const QColor &maskColor = QColor());

// The inactive look of a glyph: each pixel becomes the grey of luminance
// (77 R + 150 G + 29 B) / 256, except transparent pixels and pixels of the
// button-face colour.
QImage MakeGrayGlyph(const QImage &glyph, const QColor &buttonFace);

// Makes every pixel of the given colour transparent (bitmaps without an alpha
// channel mark their background with one colour).
QImage ApplyTransparentColor(const QImage &glyph, const QColor &transparent);

} // namespace ctl
