/*
 * Turns a bare dialog into the suite's fixed-size form. It sets the window flags and the font,
 * builds a zero-margin column with the tool bar above the client area, and fixes the size, grown
 * by the bar's extra height.
 */
#include "platform/ui/FormFrame.h"

#include <QDialog>
#include <QFont>
#include <QVBoxLayout>

#include "platform/ui/FormToolBar.h"

namespace ui {

FormFrame setUpFormFrame(QDialog &form, const QSize &size)
{
    form.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    form.setFont(formFont);

    auto *column = new QVBoxLayout(&form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    FormFrame frame;
    // The form's font is set above before the bar exists, so the bar measures its captions in that
    // 8-point font.
    frame.toolBar = new FormToolBar(&form);
    column->addWidget(frame.toolBar);
    frame.clientArea = new QWidget(&form);
    frame.clientArea->setObjectName(QStringLiteral("clientArea"));
    column->addWidget(frame.clientArea, 1);
    // A bar that had to grow for its font takes nothing from the client area.
    form.setFixedSize(size + QSize(0, frame.toolBar->extraHeight()));
    return frame;
}

} // namespace ui
