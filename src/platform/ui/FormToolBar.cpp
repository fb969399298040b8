/*
 * Builds the bar as a column of fixed-height children and fills its button row on request. The
 * constructor fixes the row height once from the caption font. extraHeight(), the buttons, the
 * dividers and the panels all use that same m_buttonHeight, so the items on the row line up. Items
 * go in through append(), in call order, ahead of the trailing stretch.
 */
#include "platform/ui/FormToolBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/CaptionButton.h"

namespace ui {
namespace {

// A plain QWidget paints no background unless autoFillBackground is on, so the palette's Window
// colour alone would not show.
void paintWhite(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Takes the font by value, so the widget it was read from keeps its own weight.
QFont captionFont(QFont font)
{
    font.setBold(true);
    return font;
}

constexpr QSize glyphSizeOnTheBar(12, 12);

} // namespace

// m_buttonHeight is 26, or more when the bold caption under a 12-pixel glyph needs it. For
// example, 29 makes extraHeight() 3, the bar 40 high and its button row 33.
FormToolBar::FormToolBar(QWidget *parent)
    : QWidget(parent)
    , m_buttonHeight(qMax(int(buttonHeight),
                          CaptionButton::neededHeight(captionFont(font()), glyphSizeOnTheBar)))
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    paintWhite(this);
    setFixedHeight(panelHeight + extraHeight());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topStrip = new QWidget(this);
    m_topStrip->setObjectName(QStringLiteral("Panel_TopToolBar"));
    m_topStrip->setFixedHeight(stripHeight);
    paintWhite(m_topStrip);
    column->addWidget(m_topStrip);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setFixedHeight(barHeight + extraHeight());
    paintWhite(m_toolBar);
    m_buttons = new QHBoxLayout(m_toolBar);
    // The row and the buttons both grow by extraHeight(), so this 30 minus 26 margin keeps 4
    // pixels under the buttons at any font.
    m_buttons->setContentsMargins(0, 0, 0, barHeight - buttonHeight);
    m_buttons->setSpacing(0);
    m_buttons->addStretch(1);
    column->addWidget(m_toolBar);

    // This stretch takes whatever height is left, which keeps the bevel on the bar's bottom edge.
    column->addStretch(1);

    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_bevel->setFixedHeight(bevelHeight);
    column->addWidget(m_bevel);
}

QToolButton *FormToolBar::addButton(const QString &objectName, const QString &caption,
                                    const QString &hint, const QString &themeIcon,
                                    QStyle::StandardPixmap fallback)
{
    // The theme's picture is used when it has one of that name; otherwise the style's standard
    // pixmap is used.
    QToolButton *button = makeButton(m_toolBar, objectName, caption, hint,
                                     QIcon::fromTheme(themeIcon, style()->standardIcon(fallback)),
                                     QSize(buttonWidth, m_buttonHeight), glyphSizeOnTheBar);
    append(button);
    return button;
}

QToolButton *FormToolBar::makeButton(QWidget *parent, const QString &objectName,
                                     const QString &caption, const QString &hint,
                                     const QIcon &glyph, const QSize &size, const QSize &glyphSize)
{
    auto *button = new CaptionButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(glyph);
    button->setIconSize(glyphSize);
    button->setFont(captionFont(button->font()));
    // The larger of the requested height and what the bold font needs, so a caller's smaller size
    // never clips the caption.
    button->setFixedSize(size.width(),
                         qMax(size.height(),
                              CaptionButton::neededHeight(button->font(), glyphSize)));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0x00, 0x00, 0x80));
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    button->setPalette(palette);
    return button;
}

QWidget *FormToolBar::addDivider(const QString &objectName, int width)
{
    auto *divider = new QFrame(m_toolBar);
    divider->setObjectName(objectName);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    // Dividers and panels take m_buttonHeight, not 26, so they stay as tall as the buttons beside
    // them.
    divider->setFixedSize(width, m_buttonHeight);
    append(divider);
    return divider;
}

QWidget *FormToolBar::addPanel(const QString &objectName, int width)
{
    auto *panel = new QWidget(m_toolBar);
    panel->setObjectName(objectName);
    paintWhite(panel);
    panel->setFixedSize(width, m_buttonHeight);
    append(panel);
    return panel;
}

void FormToolBar::append(QWidget *item)
{
    // Before the stretch that keeps the items packed to the left.
    m_buttons->insertWidget(m_buttons->count() - 1, item);
}

} // namespace ui
