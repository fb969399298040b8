#include "session/U_VELTO.h"

#include <QLocale>

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/format/FormatSettings.h"

// Built at compile time: the start-up may run before this file's own load-time code.
constinit QString NomeFormularioAtivo;
bool FormularioCriado = false;

namespace {

const char sessionMarker[] = "*BDE*";

const db::Dialect &dialect()
{
    return db::Connection::byName(db::DataBaseAlias).dialect();
}

// Only a to z: the company names carry accented letters the reports print as stored.
QString upperAsciiLetters(QString text)
{
    for (QChar &c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

} // namespace

QString NomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query query{db::DataBaseAlias};
    query.setSql(QStringLiteral(
        "SELECT razao_social AS NOME FROM velto_fis.empresa WHERE codigo_empresa = :empresa"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    query.open();
    if (query.isEmpty())
        return {};
    return upperAsciiLetters(query.fieldByName(QStringLiteral("NOME")).asString());
}

QImage LogotipoEmpresa()
{
    // A report prints without its logo rather than not at all: every failure here is silent.
    try {
        db::Query query{db::DataBaseAlias};
        query.setSql(QStringList{
            QStringLiteral("SELECT logotipo FROM velto_fis.empresa"),
            QStringLiteral(" WHERE codigo_empresa = ")
                + dialect().functionCall(QStringLiteral("VELTO.PKG_VELTO.GET_EMPRESA")),
        });
        query.open();
        if (query.isEmpty())
            return {};
        const db::Field logo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return {};
        QImage image;
        if (!image.loadFromData(logo.asBytes()))
            return {};
        return image;
    } catch (...) {
        return {};
    }
}

QString UsuarioBanco()
{
    db::Query query{db::DataBaseAlias};
    query.setSql(dialect().databaseUserQuery());
    query.open();
    return query.fieldByName(QStringLiteral("USER")).asString();
}

QString BuscaValorKeyText(const QVariant &key)
{
    if (key.isNull() || !key.isValid())
        return {};
    const format::FormatSettings &settings = format::FormatSettings::instance();
    switch (key.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QString text = QLocale::c().toString(key.toDouble(), 'g', 15);
        text.replace(QLatin1Char('.'), settings.decimalSeparator());
        return text;
    }
    case QMetaType::QDate:
        return key.toDate().toString(settings.shortDateFormat());
    case QMetaType::QDateTime: {
        const QDateTime value = key.toDateTime();
        if (value.time() == QTime(0, 0))
            return value.date().toString(settings.shortDateFormat());
        return value.toString(settings.shortDateFormat() + QStringLiteral(" HH:mm:ss"));
    }
    default:
        return key.toString();
    }
}

QVariant BuscaValor(const QString &table, const QString &column, const QString &keyColumn,
                    const QString &condition, const QVariant &key)
{
    db::Query query{db::DataBaseAlias};
    QStringList lines{QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table
                      + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = :1")};
    if (!condition.isEmpty())
        lines.append(QStringLiteral("AND (") + condition + QLatin1Char(')'));
    query.setSql(lines);
    query.paramByName(QStringLiteral("1")).setAsString(BuscaValorKeyText(key));
    query.open();
    if (query.isEmpty())
        return {};
    return query.field(0).value();
}

QVariant EmpresaAtual()
{
    db::Query query{db::DataBaseAlias};
    query.setSql(QStringLiteral("SELECT ")
                 + dialect().functionCall(QStringLiteral("VELTO.PKG_VELTO.GET_EMPRESA"))
                 + QStringLiteral(" AS EMPRESA"));
    query.open();
    return QVariant(query.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QDateTime DataServidor()
{
    db::Query query{db::DataBaseAlias};
    query.setSql(dialect().serverClockQuery());
    query.open();
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

QString LerParametrosSessao()
{
    // Reading and deleting are one unit, so the rows deleted are the rows read. On the server
    // each session sees only its own rows; the embedded plant is shared by every process that
    // opens the folder, and there the unit holds the plant's write lock: another host's row
    // written meanwhile waits for it and is never deleted unseen.
    db::Transaction work{db::DataBaseAlias};

    // The marker is compared with exact letter case on every server, and the rows without an
    // n_value come last, as the suite's server orders them.
    db::Query query{db::DataBaseAlias};
    query.setSql(QStringList{
        QStringLiteral("SELECT name, c_value FROM velto.velto_session"),
        QStringLiteral(" WHERE substr(name, 1, 5) = '*BDE*'"),
        QStringLiteral(" ORDER BY CASE WHEN n_value IS NULL THEN 1 ELSE 0 END, n_value"),
    });
    query.open();
    QStringList lines;
    for (query.first(); !query.eof(); query.next()) {
        QString name = query.fieldByName(QStringLiteral("name")).asString();
        name.remove(QLatin1StringView(sessionMarker), Qt::CaseSensitive);
        lines.append(name + QLatin1Char('=')
                     + query.fieldByName(QStringLiteral("c_value")).asString());
    }
    query.close();

    query.setSql(
        QStringLiteral("DELETE FROM velto.velto_session WHERE substr(name, 1, 5) = '*BDE*'"));
    query.execSql();
    work.commit();

    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    return text;
}

void FinalizeVelto()
{
    NomeFormularioAtivo.clear();
}
