#pragma once

#include <QDialog>

namespace ui {
class FormToolBar;
}

// The bare frame of the suite's ordinary screens: the white tool bar across the top, with a
// one-pixel panel as its first item, and the area below it for the screen's content. Every
// derived form gives it its own caption.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;
    Q_DISABLE_COPY(TF_Global_Form5)

    ui::FormToolBar *Panel_ToolBar = nullptr;
    QWidget *Panel_Separator_1 = nullptr;

protected:
    // The area under the tool bar, for the derived form's controls.
    QWidget *clientArea() const { return m_clientArea; }

    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_clientArea = nullptr;
    bool m_centred = false;
};
