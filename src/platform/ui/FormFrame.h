#pragma once

class QDialog;
class QSize;
class QWidget;

namespace ui {

class FormToolBar;

// The frame the suite's fixed-size forms share: a dialog with a title bar and a close button
// only, the old desktop's 8-point font, the tool bar across the top and under it the client
// area, which takes the rest of the form. Each form then fills its bar and sets its own colours.
// `size` is the form's size with the bar at its own 37 pixels; a bar that must grow for its font
// makes the form that much taller.
struct FormFrame
{
    FormToolBar *toolBar = nullptr;
    QWidget *clientArea = nullptr;
};

FormFrame setUpFormFrame(QDialog &form, const QSize &size);

} // namespace ui
