/*
 * Filters each taker's key presses, turning Return or Enter into a trigger of the action.
 */
#include "lookup/EnterAction.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

EnterAction::EnterAction(QAction *action, const QList<QWidget *> &takers, QObject *parent)
    : QObject(parent)
    , m_action(action)
{
    for (QWidget *taker : takers)
        taker->installEventFilter(this);
}

bool EnterAction::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_action->trigger();
            // Consumed, so neither the taker nor the form also handles the key.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
