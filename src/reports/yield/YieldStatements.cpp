/*
 * Reads a yield statement from the resources and puts each shared fragment in place of its marker
 * before the text is run.
 */
#include "reports/yield/YieldStatements.h"

#include "platform/db/Query.h"

#include <array>

namespace yield {

namespace {

constexpr QLatin1StringView folder(":/sql/reports/yield/");

struct Fragment
{
    QLatin1StringView marker;
    QLatin1StringView path;
};

constexpr std::array<Fragment, 2> fragments{{
    {QLatin1StringView("{{PROCESSO_LINHA}}"), QLatin1StringView("lists/ProcessoLinha.sql")},
    {QLatin1StringView("{{TABELA_LINHA}}"), QLatin1StringView("TabelaLinha.sql")},
}};

} // namespace

QString statementFile(const QString &path)
{
    QString text = db::readStatementFile(folder + path);
    // Fragments go in array order, trimmed, at every occurrence, so a marker inside the first
    // fragment's text is still replaced, but not one inside the second's.
    for (const Fragment &fragment : fragments) {
        if (text.contains(fragment.marker)) {
            const QString shared = db::readStatementFile(folder + QString(fragment.path));
            text.replace(fragment.marker, shared.trimmed());
        }
    }
    return text;
}

} // namespace yield
