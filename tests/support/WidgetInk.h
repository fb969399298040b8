#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

namespace testsupport {

// How many rows of a tool bar button's caption reach the screen, against how many its font
// gives the caption: fewer means the button cut the caption, its descenders first. The glyph is
// swapped for a transparent one of the same size, so the rows counted are the caption's alone
// while the button lays itself out as it does with its glyph.
struct CaptionRows
{
    int drawn = 0;
    int needed = 0;
};

inline CaptionRows captionRows(QToolButton *button)
{
    const QIcon glyph = button->icon();
    QPixmap clear(button->iconSize());
    clear.fill(Qt::transparent);
    button->setIcon(QIcon(clear));
    const QImage image = button->grab().toImage();
    button->setIcon(glyph);

    const QRgb background = image.pixel(0, 0);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const QColor ground = QColor::fromRgb(background);
            if (qAbs(pixel.lightness() - ground.lightness()) > 96) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    QString caption = button->text();
    caption.remove(QLatin1Char('&'));
    CaptionRows rows;
    rows.drawn = top < 0 ? 0 : bottom - top + 1;
    rows.needed = QFontMetrics(button->font()).tightBoundingRect(caption).height();
    return rows;
}

} // namespace testsupport
