#pragma once

#include "platform/report/model/TextElement.h"

namespace report {

// A text the engine supplies: the page number, or the date and time the report started
// producing pages ("dd/MM/yyyy hh:mm" unless another QDateTime pattern is set).
class SystemText : public TextElement
{
public:
    enum class Variable { PageNumber, PrintDateTime };

    SystemText(const QString &name, Variable variable);
    Kind kind() const override { return Kind::SystemText; }

    Variable variable() const { return m_variable; }
    void setVariable(Variable variable) { m_variable = variable; }

    QString dateTimeFormat() const { return m_dateTimeFormat; }
    void setDateTimeFormat(const QString &pattern) { m_dateTimeFormat = pattern; }

private:
    Variable m_variable;
    QString m_dateTimeFormat = QStringLiteral("dd/MM/yyyy hh:mm");
};

} // namespace report
