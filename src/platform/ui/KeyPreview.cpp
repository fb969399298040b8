#include "platform/ui/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ui/EventGuard.h"

namespace ui {

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form)
    , m_form(form)
    , m_handler(std::move(handler))
{
    // Key events go to the focused widget, so only a filter on the application sees them before
    // it does, whichever widget of the form (or of a widget added later) has the focus.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QChar KeyPreview::characterOf(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return {};
        return QChar(u'\r');
    }
    const QString text = event->text();
    return text.size() == 1 ? text.at(0) : QChar();
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // A key that the focused widget ignores travels on to its parents: only its first receiver,
    // the focused widget (the form itself when none of its widgets has the focus), counts.
    QWidget *focused = QApplication::focusWidget();
    QWidget *receiver = focused && focused->window() == m_form ? focused : m_form;
    if (watched != receiver)
        return false;
    QChar key = characterOf(static_cast<QKeyEvent *>(event));
    if (key.isNull())
        return false;
    const bool finished = handleEvent(m_form, [&] { m_handler(key); });
    return !finished || key.isNull();
}

} // namespace ui
