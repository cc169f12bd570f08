#pragma once

// TExSpeedButton: a tool button with a multi-state glyph (up, disabled, down,
// exclusive, inactive images side by side in one bitmap), a flat look, group
// behaviour (GroupIndex / Down / AllowAllUp), an optional drop-down menu and
// click repetition while held (first repeat after InitPause ms, then every
// RepeatInterval ms). It is the base of the combo edit's button, of the
// calendar's navigation buttons and of the calculator's keys.

#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <array>
#include <optional>

#include <QMenu>
class QTimer;

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
// The looks a glyph is drawn in; the order is that of the images in a glyph
// bitmap.
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive, bsInactive };
enum TDropDownMenuPos { dmpBottom, dmpRight };

// The glyph of a button: the source bitmap and the image derived from it for
// each state, built on first use.
class TExButtonGlyph {
public:
    QPixmap Glyph() const { return m_glyph; }
    // Assigning a bitmap takes its transparent colour (the bottom-left pixel
    // of a bitmap without alpha channel) and, when its width is an exact
    // multiple of its height, NumGlyphs := width / height (1 above 5).
    void SetGlyph(const QPixmap &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int value); // 1..5; larger values are stored as 5
    QColor TransparentColor() const { return m_transparentColor; }

    // The size of one image (0 x 0 without glyph).
    QSize ImageSize() const;
    // The image for a state: its own slice when the bitmap has one; else
    // down and exclusive use the up image, disabled is embossed from it and
    // inactive is its grey version.
    QPixmap Image(TButtonState state) const;
    bool IsEmpty() const { return m_glyph.isNull(); }
    void Invalidate(); // drops the built images (e.g. after a palette change)

private:
    QPixmap m_glyph;
    QImage m_source; // glyph with transparent pixels, ARGB
    QColor m_transparentColor;
    int m_numGlyphs = 1;
    mutable std::array<std::optional<QPixmap>, 5> m_images;
};

// Where glyph and caption go inside a button of the given size (pure layout
// routine; the drop-down mark position is returned as well).
struct TButtonContentLayout {
    QRect glyph;   // empty size without glyph
    QRect text;    // empty size without caption
    QString caption; // the caption after shortening to the room
    QPoint markPos;  // top centre of the drop-down mark
};
TButtonContentLayout LayoutButtonContent(const QRect &client, const QSize &glyphSize, const QString &caption,
                                         const QFontMetrics &metrics, TButtonLayout layout, int margin,
                                         int spacing, bool wordWrap, bool showMark,
                                         Qt::Alignment alignment = Qt::AlignHCenter);

class TExSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TExSpeedButton(QWidget *parent = nullptr);
    ~TExSpeedButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);

    QPixmap Glyph() const { return m_glyph.Glyph(); }
    void SetGlyph(const QPixmap &glyph);
    int NumGlyphs() const { return m_glyph.NumGlyphs(); }
    void SetNumGlyphs(int value);
    const TExButtonGlyph &ButtonGlyph() const { return m_glyph; }

    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int value);
    // Only a grouped button can be down; a down button goes up only with
    // AllowAllUp; a button going down raises the down sibling of its group.
    bool Down() const { return m_down; }
    void SetDown(bool value);
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool value);

    bool Flat() const { return autoRaise(); }
    void SetFlat(bool value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    bool GrayedInactive() const { return m_grayedInactive; }
    void SetGrayedInactive(bool value);
    TButtonStyle Style() const { return m_style; }
    void SetStyle(TButtonStyle value) { m_style = value; update(); }

    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return m_margin; }
    void SetMargin(int value); // values below -1 are ignored; -1 centres
    int Spacing() const { return m_spacing; }
    void SetSpacing(int value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment value);

    // A click sets the modal result of the dialog holding the button (when
    // not 0) before the clicked() receivers run.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int value) { m_modalResult = value; }

    QMenu *DropDownMenu() const { return m_menu; }
    void SetDropDownMenu(QMenu *menu);
    bool MarkDropDown() const { return m_markDropDown; }
    void SetMarkDropDown(bool value);
    TDropDownMenuPos MenuPosition() const { return m_menuPosition; }
    void SetMenuPosition(TDropDownMenuPos value) { m_menuPosition = value; }
    // Where the menu pops up, in the button's coordinates.
    QPoint MenuPoint() const;

    bool AllowTimer() const { return m_allowTimer; }
    void SetAllowTimer(bool value);
    int InitPause() const { return m_initPause; }
    void SetInitPause(int ms) { m_initPause = ms; }
    int RepeatInterval() const { return m_repeatInterval; }
    void SetRepeatInterval(int ms) { m_repeatInterval = ms; }
    // The repeat timer (nullptr until first used).
    QTimer *RepeatTimer() const { return m_repeatTimer; }

    // The state of the button now: bsDisabled, bsDown (pressed), bsExclusive
    // (Down in its group) or bsUp.
    TButtonState State() const;
    // The state whose image is drawn now: as State(), except that a flat
    // button the pointer is not over shows its inactive (grey) image when
    // GrayedInactive, and a disabled one always its disabled image.
    TButtonState ImageState() const;

    // A programmatic click: toggles a grouped button as a release would, then
    // clicks.
    void Click() { click(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // One tick of the repeat timer: the interval becomes RepeatInterval and,
    // while the button is held down, it clicks.
    void RepeatTimerTick();

signals:
    void mouseEnter();
    void mouseLeave();
    void doubleClicked(); // a double click on a button that is Down

protected:
    // Draws glyph and caption for a state into a rectangle.
    virtual void PaintGlyph(QPainter &painter, const QRect &rect, TButtonState state);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void nextCheckState() override;

private:
    void updateExclusive();
    void stopRepeat();
    void trackMenu();
    bool isInactive() const;

    TExButtonGlyph m_glyph;
    int m_groupIndex = 0;
    bool m_down = false;
    bool m_allowAllUp = false;
    bool m_transparent = false;
    bool m_grayedInactive = true;
    TButtonStyle m_style = bsAutoDetect;
    TButtonLayout m_layout = blGlyphTop;
    int m_margin = -1;
    int m_spacing = 1;
    bool m_wordWrap = false;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    int m_modalResult = 0;
    QPointer<QMenu> m_menu;
    bool m_markDropDown = true;
    TDropDownMenuPos m_menuPosition = dmpBottom;
    bool m_menuTracking = false;
    bool m_allowTimer = false;
    int m_initPause = 500;
    int m_repeatInterval = 100;
    QTimer *m_repeatTimer = nullptr;
};
