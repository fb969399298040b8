#include "platform/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace ui {

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, int columns,
                       QWidget *parent)
    : QGroupBox(caption, parent)
    , m_buttons(new QButtonGroup(this))
    , m_grid(new QGridLayout(this))
{
    setFlat(caption.isEmpty());
    if (caption.isEmpty())
        setStyleSheet(QStringLiteral("QGroupBox { border: none; margin-top: 0; }"));
    m_grid->setContentsMargins(caption.isEmpty() ? QMargins(0, 0, 0, 0) : QMargins(6, 4, 6, 4));
    columns = qMax(1, columns);
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        // Items fill the first column top to bottom, then the next.
        m_grid->addWidget(button, i % qMax(1, rows), i / qMax(1, rows));
    }
    // Only a change made by the user counts as a click: re-clicking the checked item or
    // checking one from code says nothing.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !m_settingFromCode)
            Q_EMIT clicked(id);
    });
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *button = m_buttons->button(index)) {
        m_settingFromCode = true;
        button->setChecked(true);
        m_settingFromCode = false;
    }
}

QRadioButton *RadioGroup::item(int index) const
{
    return qobject_cast<QRadioButton *>(m_buttons->button(index));
}

int RadioGroup::count() const
{
    return int(m_buttons->buttons().size());
}

} // namespace ui
