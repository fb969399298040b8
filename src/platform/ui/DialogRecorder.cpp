/*
 * Installs itself as the Dialogs service's recorder on construction, keeping the one it replaced.
 * It answers each recorded message from its queue, then from the default button, then from the
 * lowest offered button.
 */
#include "platform/ui/DialogRecorder.h"

namespace ui {

DialogRecorder::DialogRecorder()
    : m_previous(Dialogs::installedRecorder())
{
    Dialogs::installedRecorder() = this;
}

DialogRecorder::~DialogRecorder()
{
    // Puts the previous recorder back only while this one is still installed, so destroying an
    // outer recorder does not displace a newer one.
    if (Dialogs::installedRecorder() == this)
        Dialogs::installedRecorder() = m_previous;
}

void DialogRecorder::addAnswer(QMessageBox::StandardButton answer)
{
    m_answers.enqueue(answer);
}

QStringList DialogRecorder::texts() const
{
    QStringList result;
    for (const Message &message : m_messages)
        result.append(message.text);
    return result;
}

QMessageBox::StandardButton DialogRecorder::record(Message message,
                                                   QMessageBox::StandardButton defaultButton)
{
    if (!m_answers.isEmpty()) {
        // A queued answer is used as it stands, whether or not the message offers that button.
        message.answer = m_answers.dequeue();
    } else if (defaultButton != QMessageBox::NoButton && message.buttons.testFlag(defaultButton)) {
        message.answer = defaultButton;
    } else {
        // The lowest flag: Ok before Cancel, Yes before No, as the boxes lay them out.
        for (quint32 bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
            if (message.buttons.testFlag(QMessageBox::StandardButton(bit))) {
                message.answer = QMessageBox::StandardButton(bit);
                break;
            }
        }
    }
    m_messages.append(message);
    // The observer sees the stored copy with its answer already set.
    if (m_observer)
        m_observer(m_messages.last());
    return message.answer;
}

} // namespace ui
