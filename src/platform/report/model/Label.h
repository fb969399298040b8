#pragma once

#include "platform/report/model/TextElement.h"

namespace report {

// A fixed text, changeable at print time.
class Label : public TextElement
{
public:
    explicit Label(const QString &name)
        : TextElement(name)
    {}
    Kind kind() const override { return Kind::Label; }

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

private:
    QString m_text;
};

} // namespace report
