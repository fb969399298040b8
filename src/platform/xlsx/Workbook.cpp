/*
 * Holds only the ordered worksheet names. Adding a worksheet picks a default name not yet taken;
 * renaming checks the name against the spreadsheet's rules and the other names before storing it.
 */
#include "platform/xlsx/Workbook.h"

#include <QCoreApplication>

#include "platform/xlsx/XlsxError.h"

namespace xlsx {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("xlsx::Workbook", text);
}

constexpr int maximumNameLength = 31;

} // namespace

Workbook::Workbook()
    : m_names{QStringLiteral("Sheet1")}
{}

int Workbook::addWorksheet()
{
    // Starts at count + 1 and compares ignoring case. With "Sheet1" and "SHEET3", it tries 3,
    // finds it taken and appends "Sheet4".
    int number = int(m_names.size()) + 1;
    while (m_names.contains(QStringLiteral("Sheet%1").arg(number), Qt::CaseInsensitive))
        ++number;
    m_names.append(QStringLiteral("Sheet%1").arg(number));
    return int(m_names.size()) - 1;
}

void Workbook::renameWorksheet(int index, const QString &name)
{
    const QString refused = tr("Nome de planilha inválido: \"%1\".").arg(name);
    if (name.isEmpty() || name.size() > maximumNameLength)
        throw XlsxError(refused);
    for (QChar c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            throw XlsxError(refused);
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        throw XlsxError(refused);
    // The worksheet's own slot is skipped, so a rename that only changes case is allowed.
    for (int other = 0; other < m_names.size(); ++other) {
        if (other != index && m_names.at(other).compare(name, Qt::CaseInsensitive) == 0)
            throw XlsxError(refused);
    }
    m_names[index] = name;
}

} // namespace xlsx
