#pragma once

#include <QComboBox>
#include <QPointer>
#include <QVariant>

// Complete, because the QPointer below converts to a plain pointer in an inline accessor.
#include "platform/db/Query.h"

// A drop-down bound to a list query: it shows the display column of the list's rows and holds a
// key. Giving it a key makes the list's row with that key current (so the list's row-change
// handlers run); a key no row has leaves the picker blank, keeps the key and leaves the list
// where it was; giving it the key it already holds does nothing.
class ListPicker : public QComboBox
{
    Q_OBJECT

public:
    explicit ListPicker(QWidget *parent = nullptr);

    void setList(db::Query *list, const QString &keyField, const QString &displayField);
    db::Query *list() const { return m_list; }

    QVariant key() const { return m_key; }
    void setKey(const QVariant &key);

    // Read-only pickers refuse the user's changes and show the button-face colour; editable
    // ones show the window colour.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

Q_SIGNALS:
    void keyChanged(const QVariant &key);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showPopup() override;

private:
    void reload();
    int rowOfKey(const QVariant &key) const;
    void showKey();

    QPointer<db::Query> m_list;
    QString m_keyField;
    QString m_displayField;
    QVariant m_key;
    bool m_readOnly = false;
};
