#pragma once

#include <QString>
#include <QStyle>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QIcon;
class QToolButton;

namespace ui {

// The white tool bar across the top of the suite's forms ("Panel_ToolBar"): a 5 pixel white
// strip ("Panel_TopToolBar"), the row of buttons ("ToolBar1", 30 high) and a 3 pixel line along
// the bottom ("Bevel_Panel") that parts it from the form's content. The report forms and the
// ordinary screens build theirs with it, so every form's bar looks and behaves the same.
//
// The buttons never take the keyboard focus, as in the suite's original tool bars: a click leaves
// the focus in the field the user was typing in, and Enter never lands on a tool bar button.
// Hiding a button with setVisible() closes the gap it leaves.
class FormToolBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelHeight = 37;
    static constexpr int stripHeight = 5;
    static constexpr int barHeight = 30;
    static constexpr int bevelHeight = 3;
    static constexpr int buttonWidth = 65;
    static constexpr int buttonHeight = 26;

    explicit FormToolBar(QWidget *parent = nullptr);
    Q_DISABLE_COPY(FormToolBar)

    // How much taller than its 37 pixels the bar had to be for whole captions at its font
    // (0 at the suite's own font); a fixed-size form adds it to its height.
    int extraHeight() const { return m_buttonHeight - buttonHeight; }

    QWidget *topStrip() const { return m_topStrip; }
    QWidget *toolBar() const { return m_toolBar; }
    QFrame *bevel() const { return m_bevel; }

    // A flat 65 x 26 button (taller when its font needs it for a whole caption) with its caption
    // in bold navy under its glyph and its hint as tool tip, appended after the items already on
    // the bar. `themeIcon` names the desktop theme's
    // picture; `fallback` is the style's own picture where the theme has none.
    QToolButton *addButton(const QString &objectName, const QString &caption, const QString &hint,
                           const QString &themeIcon, QStyle::StandardPixmap fallback);
    // The one way the module makes a tool bar button: flat, never taking the focus, its caption
    // in bold navy under its glyph and its hint as tool tip, never shorter than its caption
    // needs. addButton() makes the bar's ordinary ones; a form with a taller bar of its own (the
    // preview) gives its size here.
    static QToolButton *makeButton(QWidget *parent, const QString &objectName,
                                   const QString &caption, const QString &hint, const QIcon &glyph,
                                   const QSize &size = QSize(buttonWidth, buttonHeight),
                                   const QSize &glyphSize = QSize(12, 12));
    // A divider between groups of buttons (8 wide in the suite's bars).
    QWidget *addDivider(const QString &objectName, int width = 8);
    // A white filler panel of the bar's button height.
    QWidget *addPanel(const QString &objectName, int width);

private:
    void append(QWidget *item);

    QWidget *m_topStrip = nullptr;
    QWidget *m_toolBar = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QFrame *m_bevel = nullptr;
    int m_buttonHeight = buttonHeight;
};

} // namespace ui
