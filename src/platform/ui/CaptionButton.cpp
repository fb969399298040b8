#include "platform/ui/CaptionButton.h"

#include <QFontMetrics>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace ui {

namespace {

// Between the button's edge and the glyph, and between the glyph and the caption.
constexpr int edge = 0;
constexpr int gap = 1;

} // namespace

CaptionButton::CaptionButton(QWidget *parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

int CaptionButton::neededHeight(const QFont &font, const QSize &glyphSize)
{
    return edge + glyphSize.height() + gap + QFontMetrics(font).height() + edge;
}

QSize CaptionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int captionWidth = metrics.horizontalAdvance(QString(text()).remove(QLatin1Char('&')));
    return {2 * edge + qMax(iconSize().width(), captionWidth) + 4,
            neededHeight(font(), iconSize())};
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The raised panel only under the mouse or while pressed, as the style draws flat buttons.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On))
        painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);

    // Glyph and caption as one block, centred; the caption never starts lower than where its
    // whole line still fits.
    const QFontMetrics metrics(font());
    const QRect area = rect().adjusted(edge, edge, -edge, -edge);
    const int block = iconSize().height() + gap + metrics.height();
    const int top = area.top() + qMax(0, (area.height() - block) / 2);
    const int captionTop = qMin(top + iconSize().height() + gap,
                                area.bottom() + 1 - metrics.height());
    const QRect captionBox(area.left(), captionTop, area.width(), metrics.height());
    const QRect glyphArea(area.left(), top, area.width(), iconSize().height());

    const QIcon::Mode mode = !isEnabled()                             ? QIcon::Disabled
                             : option.state & QStyle::State_MouseOver ? QIcon::Active
                                                                      : QIcon::Normal;
    const QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatio(), mode);
    const QRect glyphBox = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter,
                                               glyph.deviceIndependentSize().toSize(), glyphArea);
    painter.drawPixmap(glyphBox.topLeft(), glyph);

    const int shift = isDown() ? 1 : 0;
    int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    painter.drawItemText(captionBox.translated(shift, shift), flags, palette(), isEnabled(), text(),
                         QPalette::ButtonText);
}

} // namespace ui
