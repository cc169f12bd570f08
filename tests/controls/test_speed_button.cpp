/*
 * Qt Test suite for the speed button, its glyph and two drawing helpers: TExSpeedButton,
 * TExButtonGlyph, platform::ShortenTextToWidth and LayoutButtonContent. It checks the auto-repeat
 * while held, splitting a glyph strip into images and picking an image per state, the down-state
 * rules of grouped buttons, the dialog result, shortening text with an ellipsis, and placing glyph
 * and caption. Each slot builds its own widgets, and data-driven slots read their `_data` rows
 * through QFETCH. The repeat tests call RepeatTimerTick directly rather than waiting on the timer,
 * so no real delay is needed.
 */
#include "controls/ctl_draw.h"
#include "controls/ex_speed_button.h"
#include "platform/ui/str_utils.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// A glyph of `count` images of size w x h side by side, image i filled with
// colour i of the list, on a transparent background.
QPixmap stripGlyph(int w, int h, const QList<QColor> &colours)
{
    // The strip is w times the number of colours wide, and image i takes columns i*w to i*w+w-1;
    // for example w=16 with three colours gives a 48x16 pixmap.
    QImage image(w * colours.size(), h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The loops start at 1 and stop before w-1 and h-1, leaving a one-pixel transparent border
    // around each image, which the embossed check relies on at (0, 0).
    for (int i = 0; i < colours.size(); ++i)
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                image.setPixel(i * w + x, y, colours[i].rgba());
    return QPixmap::fromImage(image);
}

// Samples the middle pixel, (8, 8) for a 16x16 image, which lies inside the filled area of 1..14,
// so colour checks avoid the transparent border.
QColor centre(const QPixmap &p)
{
    return p.toImage().pixelColor(p.width() / 2, p.height() / 2);
}

} // namespace

// Each private slot is one test; Qt runs a slot's `_data` function first and repeats the slot once
// per row.
class TestSpeedButton : public QObject {
    Q_OBJECT
private slots:
    void repeatWhileHeld();
    void repeatStopsWhenPointerLeaves();
    void noRepeatWithoutAllowTimer();
    void numGlyphsFromBitmap_data();
    void numGlyphsFromBitmap();
    void stateImages_data();
    void stateImages();
    void bitmapWithoutAlphaUsesCornerColour();
    void groupDown();
    void modalResultClosesDialog();
    void shortenText_data();
    void shortenText();
    void contentLayout_data();
    void contentLayout();
    void contentLayoutWithCaption();
};

void TestSpeedButton::repeatWhileHeld()
{
    TExSpeedButton button;
    button.SetAllowTimer(true);
    button.show();
    QCOMPARE(button.InitPause(), 500);
    QCOMPARE(button.RepeatInterval(), 100);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    // A press with AllowTimer on must start the timer at InitPause without emitting a click yet.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(button.RepeatTimer());
    QVERIFY(button.RepeatTimer()->isActive());
    QCOMPARE(button.RepeatTimer()->interval(), 500); // the first repeat waits longer
    QCOMPARE(clicks.count(), 0);

    // The first tick emits one click and switches the interval to RepeatInterval.
    button.RepeatTimerTick();
    QCOMPARE(button.RepeatTimer()->interval(), 100); // then every 100 ms
    QCOMPARE(clicks.count(), 1);
    // Four more ticks give 1 + 4 = 5 clicks.
    for (int i = 0; i < 4; ++i)
        button.RepeatTimerTick();
    QCOMPARE(clicks.count(), 5);

    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 6); // plus the click at release
    QVERIFY(!button.RepeatTimer()->isActive());
    button.RepeatTimerTick(); // a late tick after release does nothing
    QCOMPARE(clicks.count(), 6);

    // The next press starts over with the initial pause.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(button.RepeatTimer()->interval(), 500);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 7);
}

void TestSpeedButton::repeatStopsWhenPointerLeaves()
{
    TExSpeedButton button;
    button.SetAllowTimer(true);
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    button.RepeatTimerTick();
    QCOMPARE(clicks.count(), 1);
    // Held but dragged away: the button is no longer down, no repeats and
    // no click at release.
    QTest::mouseMove(&button, QPoint(100, 100));
    QVERIFY(!button.isDown());
    // A tick while the button is not down must not emit, so the count stays at 1.
    button.RepeatTimerTick();
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(clicks.count(), 1);
}

void TestSpeedButton::noRepeatWithoutAllowTimer()
{
    TExSpeedButton button;
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // Without AllowTimer no timer object exists, and the press and release give exactly one plain
    // click.
    QVERIFY(!button.RepeatTimer());
    button.RepeatTimerTick();
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
    // Switching the timer off frees it.
    button.SetAllowTimer(true);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // The timer is only checked after a press, so the test does not depend on whether
    // SetAllowTimer or the press creates it.
    QVERIFY(button.RepeatTimer());
    button.SetAllowTimer(false);
    QVERIFY(!button.RepeatTimer());
}

void TestSpeedButton::numGlyphsFromBitmap_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // The image count follows width divided by height: 64/16 = 4 and 80/16 = 5, 96/16 = 6 is above
    // five and falls back to one, and 28 is not a multiple of 12 so the count set before is kept.
    QTest::newRow("64x16: four images") << QSize(64, 16) << 1 << 4;
    QTest::newRow("96x16: six is too many, one") << QSize(96, 16) << 3 << 1;
    QTest::newRow("28x12: not a multiple, unchanged") << QSize(28, 12) << 2 << 2;
    QTest::newRow("16x16: one") << QSize(16, 16) << 2 << 1;
    QTest::newRow("80x16: five") << QSize(80, 16) << 1 << 5;
}

void TestSpeedButton::numGlyphsFromBitmap()
{
    QFETCH(QSize, size);
    QFETCH(int, before);
    QFETCH(int, after);
    TExSpeedButton button;
    button.SetNumGlyphs(before);
    QPixmap glyph(size);
    glyph.fill(Qt::blue);
    button.SetGlyph(glyph);
    QCOMPARE(button.NumGlyphs(), after);
    // Each image is the strip width over the final count, for example 28/2 = 14 wide for the
    // unchanged row.
    QCOMPARE(button.ButtonGlyph().ImageSize(), QSize(size.width() / after, size.height()));
}

void TestSpeedButton::stateImages_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("expected"); // invalid: derived, checked below
    // The colours follow strip order, so image i of a five-image glyph belongs to the i-th state
    // in this list.
    const QColor up(Qt::red), disabled(Qt::green), down(Qt::blue), exclusive(Qt::yellow), inactive(Qt::cyan);
    QTest::newRow("5 images: up") << 5 << int(bsUp) << up;
    QTest::newRow("5 images: disabled") << 5 << int(bsDisabled) << disabled;
    QTest::newRow("5 images: down") << 5 << int(bsDown) << down;
    QTest::newRow("5 images: exclusive") << 5 << int(bsExclusive) << exclusive;
    QTest::newRow("5 images: inactive") << 5 << int(bsInactive) << inactive;
    QTest::newRow("2 images: disabled is its own") << 2 << int(bsDisabled) << disabled;
    QTest::newRow("2 images: down uses up") << 2 << int(bsDown) << up;
    QTest::newRow("1 image: exclusive uses up") << 1 << int(bsExclusive) << up;
    // Grey of luminance (77*255 + 0 + 0) / 256 = 76.
    QTest::newRow("1 image: inactive is grey") << 1 << int(bsInactive) << QColor(76, 76, 76);
    // An invalid colour marks the embossed case, which is checked against the palette instead of a
    // fixed colour.
    QTest::newRow("1 image: disabled is embossed") << 1 << int(bsDisabled) << QColor();
}

void TestSpeedButton::stateImages()
{
    QFETCH(int, images);
    QFETCH(int, state);
    QFETCH(QColor, expected);
    const QList<QColor> all{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    TExButtonGlyph glyph;
    // mid takes the first `images` colours, so a two-image strip is red then green.
    glyph.SetGlyph(stripGlyph(16, 16, all.mid(0, images)));
    QCOMPARE(glyph.NumGlyphs(), images);
    const QPixmap image = glyph.Image(TButtonState(state));
    // Every state yields one 16x16 cell, including the derived grey and embossed images.
    QCOMPARE(image.size(), QSize(16, 16));
    if (expected.isValid()) {
        QCOMPARE(centre(image), expected);
    } else {
        // Embossed: the shape in the palette's shadow colour, its background
        // still transparent.
        const QImage img = image.toImage();
        // Only rgb is compared, so the alpha of the embossed shape does not matter here.
        QCOMPARE(img.pixelColor(8, 8).rgb(), QApplication::palette().color(QPalette::Dark).rgb());
        QCOMPARE(img.pixelColor(0, 0).alpha(), 0);
    }
}

void TestSpeedButton::bitmapWithoutAlphaUsesCornerColour()
{
    // A plain bitmap marks its background with its bottom-left colour.
    QImage image(16, 16, QImage::Format_RGB32);
    // The magenta fill covers the bottom-left pixel (0, 15), and the black square spans 4..11.
    image.fill(QColor(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            image.setPixelColor(x, y, Qt::black);
    TExButtonGlyph glyph;
    glyph.SetGlyph(QPixmap::fromImage(image));
    QCOMPARE(glyph.TransparentColor(), QColor(255, 0, 255));
    const QImage up = glyph.Image(bsUp).toImage();
    // Every pixel of the corner colour turns fully transparent in the state image.
    QCOMPARE(up.pixelColor(0, 15).alpha(), 0);
    QCOMPARE(up.pixelColor(8, 8), QColor(Qt::black));
}

void TestSpeedButton::groupDown()
{
    QWidget parent;
    auto *a = new TExSpeedButton(&parent);
    auto *b = new TExSpeedButton(&parent);
    // Two buttons share group 1, one is in group 2 and `single` has no group index set.
    auto *other = new TExSpeedButton(&parent);
    auto *single = new TExSpeedButton(&parent);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    other->SetGroupIndex(2);
    parent.show();

    // Without a group a button cannot stay down.
    single->SetDown(true);
    QVERIFY(!single->Down());

    a->SetDown(true);
    other->SetDown(true);
    QVERIFY(a->Down());
    // A grouped button held down reports bsExclusive rather than bsDown.
    QCOMPARE(a->State(), bsExclusive);
    // Going down raises the down button of the same group only.
    b->SetDown(true);
    QVERIFY(b->Down());
    QVERIFY(!a->Down());
    QVERIFY(other->Down());
    // A down button cannot be raised without AllowAllUp, by code or click.
    b->SetDown(false);
    QVERIFY(b->Down());
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(b->Down());
    // A click on the other one moves the down state.
    QTest::mouseClick(a, Qt::LeftButton);
    QVERIFY(a->Down());
    QVERIFY(!b->Down());
    // AllowAllUp spreads to the group; then a click raises it.
    a->SetAllowAllUp(true);
    QVERIFY(b->AllowAllUp());
    // AllowAllUp reaches buttons of the same group only, so group 2 keeps its own value.
    QVERIFY(!other->AllowAllUp());
    QTest::mouseClick(a, Qt::LeftButton);
    QVERIFY(!a->Down());
    QVERIFY(!b->Down());
    // Leaving the group raises it.
    other->SetGroupIndex(0);
    QVERIFY(!other->Down());
}

void TestSpeedButton::modalResultClosesDialog()
{
    QDialog dialog;
    auto *button = new TExSpeedButton(&dialog);
    button->SetModalResult(QDialog::Accepted);
    // -1 means the receiver never ran; otherwise it records false as 0 or true as 1.
    int seenVisible = -1;
    connect(button, &QAbstractButton::clicked, [&] { seenVisible = dialog.isVisible(); });
    dialog.show();
    button->Click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(seenVisible, 0); // the result is set before other receivers run
}

void TestSpeedButton::shortenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("extra"); // room relative to the text's own width
    QTest::addColumn<bool>("whole");
    // `extra` shifts the allowed width from the text's own advance: 0 is an exact fit, -1 is one
    // pixel short and -1000 gives a negative width.
    QTest::newRow("fits") << "Calcular" << 0 << true;
    QTest::newRow("one pixel short") << "Calcular" << -1 << false;
    QTest::newRow("room for nothing") << "Calcular" << -1000 << false;
}

void TestSpeedButton::shortenText()
{
    QFETCH(QString, text);
    QFETCH(int, extra);
    QFETCH(bool, whole);
    const QFontMetrics fm(QApplication::font());
    const int width = fm.horizontalAdvance(text) + extra;
    const QString result = platform::ShortenTextToWidth(text, fm, width);
    if (whole) {
        QCOMPARE(result, text);
        return;
    }
    QVERIFY(result.endsWith("..."));
    // When even "..." does not fit, the result is just "..." although it is wider than the room.
    if (width < fm.horizontalAdvance("..."))
        QCOMPARE(result, QString("..."));
    else
        QVERIFY(fm.horizontalAdvance(result) <= width);
    // The cut keeps as much of the text as fits.
    const QString kept = result.chopped(3);
    // The kept part must be a prefix of the original text.
    QVERIFY(text.startsWith(kept));
    // The cut must be as long as possible: one more character plus "..." has to overflow, which is
    // only checked when such a character exists and "..." fits.
    if (kept.size() + 1 < text.size() && width >= fm.horizontalAdvance("..."))
        QVERIFY(fm.horizontalAdvance(text.left(kept.size() + 1) + "...") > width);
}

void TestSpeedButton::contentLayout_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QPoint>("glyphAt");
    // Client 40 x 40 at (2, 2); glyph 16 x 16; no caption: spacing counts 0.
    QTest::newRow("top, centred") << int(blGlyphTop) << -1 << 1 << QPoint(14, 14);
    QTest::newRow("top, margin 3") << int(blGlyphTop) << 3 << 1 << QPoint(14, 5);
    QTest::newRow("bottom, margin 3") << int(blGlyphBottom) << 3 << 1 << QPoint(14, 23);
    QTest::newRow("left, margin 4") << int(blGlyphLeft) << 4 << 1 << QPoint(6, 14);
    QTest::newRow("right, margin 4") << int(blGlyphRight) << 4 << 1 << QPoint(22, 14);
    // Margin -1 centres the glyph, and spacing -1 adds nothing when there is no caption.
    QTest::newRow("no caption: spacing -1 counts 0") << int(blGlyphLeft) << -1 << -1 << QPoint(14, 14);
}

void TestSpeedButton::contentLayout()
{
    QFETCH(int, layout);
    QFETCH(int, margin);
    QFETCH(int, spacing);
    QFETCH(QPoint, glyphAt);
    const QFontMetrics fm(QApplication::font());
    const TButtonContentLayout lay = LayoutButtonContent(QRect(2, 2, 40, 40), QSize(16, 16), QString(), fm,
                                                         TButtonLayout(layout), margin, spacing, false, false);
    QCOMPARE(lay.glyph, QRect(glyphAt, QSize(16, 16)));
    // An empty caption stays empty, so the whole client is left to the glyph.
    QVERIFY(lay.caption.isEmpty());
}

void TestSpeedButton::contentLayoutWithCaption()
{
    const QFontMetrics fm(QApplication::font());
    const QRect client(0, 0, 120, 30);
    // The caption width comes from the current application font, so the expected positions are
    // worked out at run time.
    const int t = fm.horizontalAdvance("Ok");
    // Margin and spacing -1: both are a third of the free room.
    TButtonContentLayout lay = LayoutButtonContent(client, QSize(16, 16), "Ok", fm, blGlyphLeft, -1, -1, false, false);
    // The free room 120 - 16 - t is split into three equal parts; with t = 14 that is 30, putting
    // the glyph at 30 and the text at 30 + 16 + 30 = 76.
    const int third = (120 - 16 - t) / 3;
    QCOMPARE(lay.glyph.left(), third);
    QCOMPARE(lay.text.left(), third + 16 + third);
    QCOMPARE(lay.caption, QString("Ok"));
    // Glyph on the right, margin 2, spacing 4: text ends 4 pixels before it.
    lay = LayoutButtonContent(client, QSize(16, 16), "Ok", fm, blGlyphRight, 2, 4, false, false);
    // The glyph ends at the margin: 120 - 2 - 16 = 102.
    QCOMPARE(lay.glyph.left(), 120 - 2 - 16);
    QCOMPARE(lay.text.left() + lay.text.width(), lay.glyph.left() - 4);
    // A caption too wide for its room is shortened with "...".
    lay = LayoutButtonContent(QRect(0, 0, 40, 30), QSize(16, 16), "Calcular agora", fm, blGlyphLeft, 2, 2, false,
                              false);
    QVERIFY(lay.caption.endsWith("..."));
    // The caption's room is 40 - 16 glyph - 2 margin - 2 spacing = 20 pixels.
    QVERIFY(fm.horizontalAdvance(lay.caption) <= 40 - 16 - 2 - 2);
}

// QTEST_MAIN creates the application object that the widgets, palette and font queries need, then
// runs every slot.
QTEST_MAIN(TestSpeedButton)
#include "test_speed_button.moc"
