#pragma once

#include <QList>
#include <QObject>

class QAction;
class QWidget;

// Enter in any of the given controls triggers a menu entry, before the form sees the key: the
// search bars' menus take Enter as their shortcut while the form's own Enter confirms.
class EnterAction : public QObject
{
    Q_OBJECT

public:
    EnterAction(QAction *action, const QList<QWidget *> &takers, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *m_action;
};
