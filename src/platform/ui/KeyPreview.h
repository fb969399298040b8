#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

// Shows a form the character keys typed into any of its widgets before the widget itself sees
// them ("key preview"). The handler gets the key's character (carriage return for Enter, keypad
// Enter included) and may set it to the null character to swallow the key; the widget then never
// sees it. Keys without a character (arrows, function keys) and Enter with Ctrl, Alt or Meta held
// are not shown to the handler. The handler runs through the event guard.
class KeyPreview : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(QChar &key)>;

    // Lives as long as `form`, its parent.
    KeyPreview(QWidget *form, Handler handler);
    // Takes its filter off the application, which outlives every form.
    ~KeyPreview() override;
    Q_DISABLE_COPY(KeyPreview)

    // The character a key press stands for, or the null character.
    static QChar characterOf(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    Handler m_handler;
};

} // namespace ui
