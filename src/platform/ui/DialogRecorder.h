#pragma once

#include <QList>
#include <QMessageBox>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/ui/Dialogs.h"

namespace ui {

// Stands in for the message boxes while it lives: every message the Dialogs service is asked to
// show is recorded, and answered from the queued answers (first in, first out) or, when none is
// queued, with the default button (else the first button offered). Recorders nest: destroying
// one puts back the one it replaced.
class DialogRecorder
{
public:
    struct Message
    {
        MessageType type = MessageType::Information;
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
    };

    DialogRecorder();
    ~DialogRecorder();
    Q_DISABLE_COPY(DialogRecorder)

    void addAnswer(QMessageBox::StandardButton answer);

    QList<Message> messages() const { return m_messages; }
    QStringList texts() const;
    int count() const { return int(m_messages.size()); }
    Message last() const { return m_messages.isEmpty() ? Message() : m_messages.last(); }
    void clear() { m_messages.clear(); }

    // Called with each message as it is recorded, before the answer is given back; tests use it
    // to look at the screen while the "box" is up.
    void setObserver(std::function<void(const Message &)> observer)
    {
        m_observer = std::move(observer);
    }

private:
    friend class Dialogs;
    QMessageBox::StandardButton record(Message message, QMessageBox::StandardButton defaultButton);

    QList<Message> m_messages;
    QQueue<QMessageBox::StandardButton> m_answers;
    std::function<void(const Message &)> m_observer;
    DialogRecorder *m_previous = nullptr;
};

} // namespace ui
