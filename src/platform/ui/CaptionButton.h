#pragma once

#include <QToolButton>

namespace ui {

// A flat tool bar button with its caption under its glyph, laid out tightly: the glyph at the
// top, one line of the button's font under it. The style's own layout keeps a gap and a frame
// that a 26 pixel button with a 12 pixel glyph has no room for, and it lets the caption run out
// of the button at the bottom, cutting its descenders; here the caption is always whole, and a
// button too small for its font grows (neededHeight()).
class CaptionButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CaptionButton(QWidget *parent = nullptr);
    Q_DISABLE_COPY(CaptionButton)

    // The height a button with this glyph size needs for one caption line at `font`.
    static int neededHeight(const QFont &font, const QSize &glyphSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
