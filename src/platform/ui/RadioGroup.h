#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace ui {

// A group of radio buttons read as one value: the position of the checked item (0, 1, …), or -1
// when none is checked. Laid out in columns; the frame and caption are optional.
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit RadioGroup(const QString &caption, const QStringList &items, int columns = 1,
                        QWidget *parent = nullptr);

    int itemIndex() const;
    // Checks an item from code; emits nothing.
    void setItemIndex(int index);
    QRadioButton *item(int index) const;
    int count() const;
    QGridLayout *grid() const { return m_grid; }

Q_SIGNALS:
    // The user checked another item.
    void clicked(int index);

private:
    QButtonGroup *m_buttons;
    QGridLayout *m_grid;
    bool m_settingFromCode = false;
};

} // namespace ui
