#pragma once

// TExLabel: a label whose text is drawn twice, first as a shadow offset by
// ShadowSize pixels towards ShadowPos in ShadowColor, then in the font colour
// on top. The caption is plain text: markup such as "<b>" shows as typed;
// "&" marks an accelerator while ShowAccelChar is set (the default), and
// shows as typed once it is cleared.

#include <QColor>
#include <QPointer>
#include <QWidget>

class QShortcut;

enum TShadowPosition { spLeftTop, spLeftBottom, spRightBottom, spRightTop };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// The offset of the shadow from the text.
QPoint ShadowOffset(TShadowPosition position, int size);

// Draws text (or only measures it, with painter null) in rect with the
// QPainter text flags: the shadow first, offset by size towards position, in
// shadowColour, then the text in the painter's pen colour. Returns the height
// of the drawn text plus size; rect becomes the union of text and shadow
// rectangles (when measuring: of their bounding rectangles).
int DrawShadowText(QPainter *painter, const QFontMetrics &metrics, const QString &text, QRect &rect, int flags,
                   int size, const QColor &shadowColour, TShadowPosition position);

class TExLabel : public QWidget {
    Q_OBJECT
public:
    explicit TExLabel(QWidget *parent = nullptr);
    explicit TExLabel(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment); // horizontal: left, right or centre
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout layout);
    // The label takes the size of its text (and shadow); a right-justified
    // label keeps its right edge.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);

    // Default: the palette's light (button highlight) colour.
    QColor ShadowColor() const;
    void SetShadowColor(const QColor &colour);
    int ShadowSize() const { return m_shadowSize; }
    void SetShadowSize(int size); // 0..255
    TShadowPosition ShadowPos() const { return m_shadowPos; }
    void SetShadowPos(TShadowPosition position);

    // "&" marks an accelerator that focuses FocusControl ("&&" shows one
    // "&"). Off by default: captions are shown exactly as given.
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool value);
    QWidget *FocusControl() const { return m_focusControl; }
    void SetFocusControl(QWidget *control);
    bool ShowFocus() const { return m_showFocus; }
    void SetShowFocus(bool value);

    // The size the text needs (with shadow), as AutoSize gives it.
    QSize TextSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();
    void doubleClicked();
    void mouseEnter();
    void mouseLeave();

protected:
    // The colour of the text when enabled (the palette's window text).
    virtual QColor DefaultFontColor() const;
    // The text drawn: the caption.
    virtual QString LabelText() const { return m_caption; }
    // Draws (painter set) or measures (painter null) the label text in rect.
    void DoDrawText(QPainter *painter, QRect &rect, int flags) const;
    void AdjustBounds();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void init();
    int textFlags() const;
    Qt::Alignment effectiveAlignment() const;
    void updateShortcut();
    void focusChanged(QWidget *old, QWidget *now);

    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    TTextLayout m_layout = tlTop;
    bool m_autoSize = true;
    bool m_wordWrap = false;
    bool m_transparent = false;
    QColor m_shadowColor; // invalid: the palette's light colour
    int m_shadowSize = 1;
    TShadowPosition m_shadowPos = spLeftTop;
    bool m_showAccelChar = true;
    bool m_showFocus = false;
    QPointer<QWidget> m_focusControl;
    QShortcut *m_shortcut = nullptr;
    bool m_focused = false;
    bool m_dragging = false;
    bool m_mouseInside = false;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
};
