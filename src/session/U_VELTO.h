#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <array>

// The small database routines every screen of the suite uses. Each runs one statement on its own
// temporary query over "Data_Base" and lets database failures rise to its caller.

// Component name of the base-family form shown last; empty when none.
extern QString NomeFormularioAtivo;
// Set once a base-family form has been created.
extern bool FormularioCriado;
inline constexpr std::array<QStringView, 12> NomesMeses{
    u"Janeiro", u"Fevereiro", u"Março",    u"Abril",   u"Maio",     u"Junho",
    u"Julho",   u"Agosto",    u"Setembro", u"Outubro", u"Novembro", u"Dezembro",
};
inline constexpr std::array<QStringView, 3> TiposMovimento{u"Expedição", u"Receção", u"Devolução"};

// The company's name in capitals (a to z only; accented letters stay), "<Todas>" for a code of 0
// or less without asking the database, empty for an unknown company.
QString NomeEmpresa(double codigoEmpresa);
// The current company's logo; a null image when there is none or it cannot be read. Never
// throws.
QImage LogotipoEmpresa();
// The database user of the session.
QString UsuarioBanco();
// The first column of the first row of
//   SELECT <column> FROM <table> WHERE <keyColumn> = :1 [AND (<condition>)]
// with the key bound as text; null when there is no row. The first four arguments are program
// texts, never user input; user input goes in `key` only.
QVariant BuscaValor(const QString &table, const QString &column, const QString &keyColumn,
                    const QString &condition, const QVariant &key);
// The session's current company code; 0 when the server has none.
QVariant EmpresaAtual();
// The database server's current date and time.
QDateTime DataServidor();
// Reads and consumes the host's hand-shake rows: "NAME=value" lines, each ending in CR LF, in the
// rows' n_value order.
QString LerParametrosSessao();

// The key of BuscaValor as the statement receives it (numbers and dates in the module's formats,
// null as empty text).
QString BuscaValorKeyText(const QVariant &key);
// What the unit does when the module is unloaded: the active form name is emptied.
void FinalizeVelto();
