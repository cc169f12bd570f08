/*
 * Tests a label that draws its caption with an offset shadow. The tests cover caption storage and
 * literal display, sizing from the font plus the shadow, the shadow's direction and size, the
 * engraved look when disabled, which edge stays put on resize, and the defaults. Pixel tests draw
 * with an unantialiased bold 18-pixel font in black on white with a red shadow. They grab the
 * widget into an RGB32 image and compare the bounding boxes of each colour.
 */
#include "controls/ex_label.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

// Antialiasing is off so every drawn pixel is exactly the text or the shadow colour. Blended edge
// pixels would be missed by the exact comparison in pixelsOf.
QFont crispFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(18);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A label drawn in black on white with a red shadow, big enough that no
// shadow is clipped.
void setUp(TExLabel &label, const QString &caption)
{
    label.setFont(crispFont());
    QPalette pal = label.palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    // Disabled text is kept black too, so the disabled test can still find the text pixels.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    // Light is the label's default shadow colour (see defaults), here red.
    pal.setColor(QPalette::Light, Qt::red);
    label.setPalette(pal);
    label.SetCaption(caption);
    // AutoSize is turned off first, so the 120x50 size set next is not replaced by one fitted to
    // the caption.
    label.SetAutoSize(false);
    label.resize(120, 50);
    label.SetAlignment(Qt::AlignHCenter);
    label.SetLayout(tlCenter);
}

// Bounding rectangle of the pixels of one colour.
QRect pixelsOf(const QImage &image, QColor colour)
{
    // Starts null. Uniting a null rect with another gives the other, so a colour that never
    // appears leaves the box empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage render(TExLabel &label)
{
    // RGB32 makes every pixel opaque, so pixelColor compares equal to plain Qt colours.
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestLabel : public QObject {
    Q_OBJECT
private slots:
    void captionRoundTrip_data();
    void captionRoundTrip();
    void captionShownLiterally_data();
    void captionShownLiterally();
    void emptyCaptionKeepsOneLine();
    void shadowOffset_data();
    void shadowOffset();
    void measuredSizeGrowsByShadow_data();
    void measuredSizeGrowsByShadow();
    void sizeZeroEngravedWhenDisabled();
    void rightJustifiedKeepsRightEdge();
    void defaults();
};

void TestLabel::captionRoundTrip_data()
{
    QTest::addColumn<QString>("caption");
    // Captions with an ampersand, markup, a tab or a line break come back unchanged, both from the
    // setter and from the constructor.
    QTest::newRow("plain") << "Total Líquido";
    QTest::newRow("empty") << "";
    QTest::newRow("amount") << "R$ 1.234,56";
    QTest::newRow("ampersand") << "Silva & Filhos";
    QTest::newRow("markup") << "<b>Total</b>";
    QTest::newRow("tab and break") << "A\tB\nC";
}

void TestLabel::captionRoundTrip()
{
    QFETCH(QString, caption);
    TExLabel label;
    label.SetCaption(caption);
    QCOMPARE(label.Caption(), caption);
    TExLabel built(caption);
    QCOMPARE(built.Caption(), caption);
}

void TestLabel::captionShownLiterally_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("ampersand") << "Juros & Multa";
    QTest::newRow("accelerator-like") << "&Total";
    QTest::newRow("double ampersand") << "A&&B";
    QTest::newRow("bold tag") << "<b>Total</b>";
    QTest::newRow("entity") << "&amp;";
}

void TestLabel::captionShownLiterally()
{
    QFETCH(QString, caption);
    TExLabel label;
    label.SetShowAccelChar(false);
    label.setFont(crispFont());
    label.SetCaption(caption);
    // Without accelerators the label is exactly as wide as the literal text (plus the 1-pixel
    // shadow and a pixel on each side): no character is hidden or turned
    // into formatting.
    const QFontMetrics fm(label.font());
    // Width of the caption measured as plain single-line text, with each character counted as
    // written.
    const int literal = fm.boundingRect(QRect(0, 0, 10000, 100), Qt::TextSingleLine, caption).width();
    QCOMPARE(label.width(), literal + 1 + 2);

    // With accelerators asked for, "&" is no longer drawn (the size shows it).
    label.SetShowAccelChar(true);
    // "&amp;" contains "&" too, so it is also expected to narrow.
    if (caption.contains('&'))
        QVERIFY(label.width() < literal + 3);
}

// An empty caption keeps the one-line height, the font height plus 1 for the default shadow, and a
// nonzero width.
void TestLabel::emptyCaptionKeepsOneLine()
{
    TExLabel label;
    label.setFont(crispFont());
    label.SetCaption("Total");
    const int oneLine = label.height();
    QCOMPARE(oneLine, QFontMetrics(label.font()).height() + 1);
    label.SetCaption("");
    QCOMPARE(label.height(), oneLine);
    QVERIFY(label.width() > 0);
    QCOMPARE(label.sizeHint().height(), oneLine);
}

void TestLabel::shadowOffset_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("offset");
    // Left and top give negative offsets, right and bottom positive ones, each of magnitude size.
    QTest::newRow("default: 1 left-top") << int(spLeftTop) << 1 << QPoint(-1, -1);
    QTest::newRow("3 left-top") << int(spLeftTop) << 3 << QPoint(-3, -3);
    QTest::newRow("2 left-bottom") << int(spLeftBottom) << 2 << QPoint(-2, 2);
    QTest::newRow("2 right-bottom") << int(spRightBottom) << 2 << QPoint(2, 2);
    QTest::newRow("4 right-top") << int(spRightTop) << 4 << QPoint(4, -4);
}

void TestLabel::shadowOffset()
{
    QFETCH(int, position);
    QFETCH(int, size);
    QFETCH(QPoint, offset);
    QCOMPARE(ShadowOffset(TShadowPosition(position), size), offset);

    TExLabel label;
    setUp(label, "HH");
    label.SetShadowPos(TShadowPosition(position));
    label.SetShadowSize(size);
    const QImage image = render(label);
    const QRect text = pixelsOf(image, Qt::black);
    const QRect shadow = pixelsOf(image, Qt::red);
    QVERIFY(!text.isEmpty());
    QVERIFY(!shadow.isEmpty());
    // The shadow sticks out of the text exactly by the offset, on the side
    // it points to.
    if (offset.x() > 0)
        QCOMPARE(shadow.right() - text.right(), offset.x());
    else
        QCOMPARE(shadow.left() - text.left(), offset.x());
    if (offset.y() > 0)
        QCOMPARE(shadow.bottom() - text.bottom(), offset.y());
    else
        QCOMPARE(shadow.top() - text.top(), offset.y());
}

void TestLabel::measuredSizeGrowsByShadow_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("size");
    QTest::newRow("right-bottom 2") << int(spRightBottom) << 2;
    QTest::newRow("left-top 3") << int(spLeftTop) << 3;
    QTest::newRow("right-top 1") << int(spRightTop) << 1;
}

// The shadow adds size to both width and height, whatever its position.
void TestLabel::measuredSizeGrowsByShadow()
{
    QFETCH(int, position);
    QFETCH(int, size);
    TExLabel label;
    label.setFont(crispFont());
    label.SetCaption("Valor Bruto");
    // Size 0 gives the bare text size, the base the grown size is compared against.
    label.SetShadowSize(0);
    const QSize bare = label.size();
    label.SetShadowPos(TShadowPosition(position));
    label.SetShadowSize(size);
    QCOMPARE(label.size(), bare + QSize(size, size));
}

// With size 0, an enabled label draws no shadow, neither the blue set here nor red. Disabled, it
// draws an engraved copy in Light (red), 1 pixel right and down, ignoring both the blue colour and
// the size 0.
void TestLabel::sizeZeroEngravedWhenDisabled()
{
    TExLabel label;
    setUp(label, "HH");
    label.SetShadowColor(Qt::blue);
    label.SetShadowSize(0);
    QImage image = render(label);
    QVERIFY(!pixelsOf(image, Qt::black).isEmpty());
    QVERIFY(pixelsOf(image, Qt::blue).isEmpty()); // no visible shadow
    QVERIFY(pixelsOf(image, Qt::red).isEmpty());

    label.setEnabled(false);
    image = render(label);
    const QRect text = pixelsOf(image, Qt::black);
    const QRect shadow = pixelsOf(image, Qt::red); // the highlight colour
    QVERIFY(!shadow.isEmpty());
    QCOMPARE(shadow.right() - text.right(), 1);
    QCOMPARE(shadow.bottom() - text.bottom(), 1);
}

void TestLabel::rightJustifiedKeepsRightEdge()
{
    QWidget parent;
    auto *label = new TExLabel(&parent);
    label->SetAlignment(Qt::AlignRight);
    label->SetCaption("0,00");
    label->move(300, 10);
    // An autosized right-aligned label grows to the left, so a longer caption moves x below 300
    // and keeps this right edge.
    const int right = label->geometry().right();
    label->SetCaption("1.234.567,89");
    QCOMPARE(label->geometry().right(), right);
    QVERIFY(label->x() < 300);

    // A left-justified one keeps its left edge.
    auto *left = new TExLabel(&parent);
    left->move(50, 10);
    left->SetCaption("1.234.567,89");
    QCOMPARE(left->x(), 50);
}

void TestLabel::defaults()
{
    TExLabel label;
    QVERIFY(label.AutoSize());
    QCOMPARE(label.ShadowSize(), 1);
    QCOMPARE(label.ShadowPos(), spLeftTop);
    QCOMPARE(label.ShadowColor(), label.palette().color(QPalette::Light));
    QCOMPARE(label.Alignment(), Qt::Alignment(Qt::AlignLeft));
    QVERIFY(!label.Transparent());
    QVERIFY(label.ShowAccelChar());
    // A caption given at construction marks its accelerator at once.
    TExLabel rotulo("&Valor");
    rotulo.setFont(crispFont());
    TExLabel literal("Valor");
    literal.setFont(crispFont());
    // The "&" is not drawn, so "&Valor" comes out exactly as wide as "Valor".
    QCOMPARE(rotulo.width(), literal.width());
}

QTEST_MAIN(TestLabel)
#include "test_label.moc"
