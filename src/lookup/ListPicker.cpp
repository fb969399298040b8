#include "lookup/ListPicker.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

ListPicker::ListPicker(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    setReadOnly(false);
    // Picking an entry is a user action of its own: the cascade it starts runs in the guard.
    connect(this, &QComboBox::activated, this, ui::guarded(this, [this](int index) {
                if (index >= 0)
                    setKey(itemData(index));
            }));
}

void ListPicker::setList(db::Query *list, const QString &keyField, const QString &displayField)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_displayField = displayField;
    connect(list, &db::Query::afterOpen, this, &ListPicker::reload);
    connect(list, &db::Query::afterClose, this, &ListPicker::reload);
    reload();
}

void ListPicker::reload()
{
    clear();
    if (m_list && m_list->isOpen() && !m_list->isEmpty()) {
        const int keyIndex = m_list->fieldByName(m_keyField).index();
        const int textIndex = m_list->fieldByName(m_displayField).index();
        for (int row = 0; row < m_list->recordCount(); ++row)
            addItem(m_list->fieldAt(row, textIndex).displayText(), m_list->valueAt(row, keyIndex));
    }
    showKey();
}

int ListPicker::rowOfKey(const QVariant &key) const
{
    for (int i = 0; i < count(); ++i) {
        if (sameKey(itemData(i), key))
            return i;
    }
    return -1;
}

void ListPicker::showKey()
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(rowOfKey(m_key));
}

void ListPicker::setKey(const QVariant &key)
{
    if (sameKey(key, m_key))
        return;
    m_key = key;
    showKey();
    if (m_list && m_list->isOpen() && rowOfKey(key) >= 0)
        m_list->locate(m_keyField, key);
    Q_EMIT keyChanged(m_key);
}

void ListPicker::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // The colours come from the application's palette, not from our own: after a read-only
    // spell our palette holds the button face in both roles.
    const QPalette standard = QApplication::palette(this);
    QPalette colours = palette();
    const QColor background = readOnly ? standard.color(QPalette::Button)
                                       : standard.color(QPalette::Base);
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Window, background);
    // A closed drop-down paints its face in the button colour: that is what the user sees.
    colours.setColor(QPalette::Button, background);
    setPalette(colours);
    setAutoFillBackground(true);
}

void ListPicker::mousePressEvent(QMouseEvent *event)
{
    if (m_readOnly) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QComboBox::mousePressEvent(event);
}

void ListPicker::keyPressEvent(QKeyEvent *event)
{
    // Tab, Enter and Escape still travel; keys that would change the choice do not.
    if (m_readOnly && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab
        && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter
        && event->key() != Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ListPicker::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ListPicker::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}
