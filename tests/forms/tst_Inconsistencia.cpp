/*
 * Qt Test suite for the TF_ProcessarContabilizacaoInconsistencia form. Each test seeds rows into
 * velto_fis.inconsistencia_contabilizacao through a Plant, builds the form, then checks its query,
 * footer, grid layout or printout. The Plant must exist before the form, because the form's query
 * is already open right after construction. initTestCase fixes the date and number formats and
 * sends printing to a temporary spool folder. cleanup empties that folder after every test, so the
 * print test finds only its own PDF. listing and grid run once per backend row, while the footer
 * and print tests use SQLite only.
 */
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTableModel.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/devices/PrinterDevice.h"
#include "platform/ui/DialogRecorder.h"
#include "support/AttachedPlant.h"
#include "support/PdfTools.h"

using testsupport::Backend;

namespace {

// Handed to AttachedPlant, together with the backend, by every Plant in this file.
const char hostConnection[] = "tst-inconsistencia-host";

// "palavra001 palavra002 ...": a description whose every word can be found again.
QString numberedWords(int count)
{
    QStringList words;
    // Each number is padded to three digits, so 7 gives "palavra007". Without the padding, a
    // search for "palavra1" would also match inside "palavra10".
    for (int i = 1; i <= count; ++i)
        words.append(QStringLiteral("palavra%1").arg(i, 3, 10, QLatin1Char('0')));
    return words.join(QLatin1Char(' '));
}

class Plant : public testsupport::AttachedPlant
{
public:
    explicit Plant(Backend backend)
        : AttachedPlant(backend, hostConnection)
    {}

    // documento is always 'DOC'. The date goes in as "yyyy-MM-dd hh:mm:ss" text on every backend.
    void addInconsistency(const QVariant &company, const QString &date, int key,
                          const QString &kind, const QString &description)
    {
        exec(QStringLiteral("INSERT INTO velto_fis.inconsistencia_contabilizacao (codigo_empresa, "
                            "data, chave, especie, documento, descricao_erro) "
                            "VALUES (?, ?, ?, ?, 'DOC', ?)"),
             {company, date, key, kind, description});
    }
};

// Looks the field's position up once, then reads that column of every record as text, in the
// query's own row order.
QStringList columnOf(db::Query &query, const QString &field)
{
    QStringList values;
    const int index = query.fieldByName(field).index();
    for (int row = 0; row < query.recordCount(); ++row)
        values.append(query.fieldAt(row, index).asString());
    return values;
}

} // namespace

class tst_Inconsistencia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void listing_data();
    void listing();
    void footerCountsWithSeparators();
    void grid_data();
    void grid();
    void printoutPrintsTheWholeDescription();

private:
    // Spool target for PrinterDevice, set up in initTestCase; the directory goes away with the
    // test object.
    QTemporaryDir m_spool;
};

void tst_Inconsistencia::initTestCase()
{
    auto &settings = format::FormatSettings::instance();
    settings.setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    settings.setDecimalSeparator(QLatin1Char(','));
    settings.setThousandSeparator(QLatin1Char('.'));
    // With the spool forced, printing writes PDF files into m_spool instead of reaching a printer.
    report::PrinterDevice::setSpoolDirectory(m_spool.path());
    report::PrinterDevice::setForceSpool(true);
}

void tst_Inconsistencia::cleanup()
{
    // Removing the folder and creating it again leaves it empty, so the entryList count in the
    // print test sees only that test's file.
    QDir(m_spool.path()).removeRecursively();
    QDir().mkpath(m_spool.path());
}

void tst_Inconsistencia::listing_data()
{
    // One row per backend, so listing runs once against each.
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Inconsistencia::listing()
{
    QFETCH(Backend, backend);
    Plant plant(backend);
    // 240 x's plus 16 more characters make 256 in all. Cutting at 250 drops exactly "ABCDEF", so
    // the truncation shows in the comparison.
    const QString longText = QString(240, QLatin1Char('x')) + QStringLiteral("0123456789ABCDEF");
    // Key 3 is the only row on 2024-03-01, so it comes first. The 03-02 rows then sort by kind:
    // CTE (2), DAV (4), NFE (1), giving 3, 2, 4, 1.
    plant.addInconsistency(1, QStringLiteral("2024-03-02 00:00:00"), 1, QStringLiteral("NFE"),
                           QStringLiteral("curta"));
    plant.addInconsistency(1, QStringLiteral("2024-03-02 00:00:00"), 2, QStringLiteral("CTE"),
                           longText);
    plant.addInconsistency(1, QStringLiteral("2024-03-01 00:00:00"), 3, QStringLiteral("NFS"),
                           QStringLiteral("anterior"));
    plant.addInconsistency(1, QStringLiteral("2024-03-02 00:00:00"), 4, QStringLiteral("DAV"),
                           QStringLiteral("mesmo dia"));

    TF_ProcessarContabilizacaoInconsistencia listing;
    db::Query &query = *listing.Q_Inconsistencia;
    QVERIFY(query.isOpen());
    // By date, then by kind within a day.
    QCOMPARE(columnOf(query, QStringLiteral("CHAVE")), (QStringList{"3", "2", "4", "1"}));
    // The grid's description is cut at 250 characters; the full one is still there.
    QCOMPARE(columnOf(query, QStringLiteral("DESCRICAO")).at(1), longText.left(250));
    QCOMPARE(columnOf(query, QStringLiteral("DESCRICAO_ERRO")).at(1), longText);
    // The count appears both from footerText() and on the cxGrid1Footer label.
    QCOMPARE(listing.footerText(), QStringLiteral("Total:4"));
    QCOMPARE(listing.cxGrid1Footer->text(), QStringLiteral("Total:4"));
    // No current company on the session.
    QCOMPARE(listing.sEmpresaContabil, QStringLiteral("<Todas>"));
    // The backreference \1 requires both ends to be the same dd/MM/yyyy date. It does not check
    // which date that is.
    QVERIFY2(QRegularExpression(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4}) a \\1$"))
                 .match(listing.sPeriodoContabil)
                 .hasMatch(),
             qPrintable(listing.sPeriodoContabil));
}

void tst_Inconsistencia::footerCountsWithSeparators()
{
    Plant plant(Backend::Sqlite);
    // Rows without a company are not counted.
    plant.exec(QStringLiteral(
        "INSERT INTO velto_fis.inconsistencia_contabilizacao (codigo_empresa, chave) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1235) "
        "SELECT CASE WHEN i = 1 THEN NULL ELSE 1 END, i FROM n"));
    TF_ProcessarContabilizacaoInconsistencia listing;
    // The query still holds all 1235 rows, including the one with a NULL company.
    QCOMPARE(listing.Q_Inconsistencia->recordCount(), 1235);
    // Only the 1234 rows with a company are counted, and the thousands separator '.' from
    // initTestCase makes this "1.234".
    QCOMPARE(listing.footerText(), QStringLiteral("Total:1.234"));
}

void tst_Inconsistencia::grid_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Inconsistencia::grid()
{
    QFETCH(Backend, backend);
    Plant plant(backend);
    plant.addInconsistency(1, QStringLiteral("2024-03-01 00:00:00"), 1, QStringLiteral("NF"),
                           QStringLiteral("x"));
    TF_ProcessarContabilizacaoInconsistencia listing;
    // The form's object name, title and button texts are compared literally, accents and '&'
    // shortcut marker included.
    QCOMPARE(listing.objectName(), QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    QCOMPARE(listing.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    QCOMPARE(listing.B_Imprime->text(), QStringLiteral("&Imprime"));
    QCOMPARE(listing.B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    QAbstractItemModel *model = listing.cxGrid1->model();
    QStringList captions;
    for (int column = 0; column < model->columnCount(); ++column)
        captions.append(model->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(captions,
             (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    // Only the first five columns have a fixed width checked; the Descrição column is left out.
    const QList<int> widths{76, 74, 69, 126, 146};
    for (int column = 0; column < widths.size(); ++column)
        QCOMPARE(listing.cxGrid1->columnWidth(column), widths.at(column));
    QCOMPARE(listing.cxGrid1->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    // The date as a date on both servers, whatever type the plant stores it in.
    const auto *dateColumn = qobject_cast<QStyledItemDelegate *>(
        listing.cxGrid1->itemDelegateForIndex(model->index(0, 1)));
    QVERIFY(dateColumn);
    // The delegate renders the stored value through the short date format set in initTestCase, so
    // 2024-03-01 shows as "01/03/2024".
    QCOMPARE(dateColumn->displayText(model->index(0, 1).data(), QLocale()),
             QStringLiteral("01/03/2024"));
}

void tst_Inconsistencia::printoutPrintsTheWholeDescription()
{
    Plant plant(Backend::Sqlite);
    // Several times the width of its 85.5 mm column.
    const QString description = numberedWords(80);
    plant.addInconsistency(1, QStringLiteral("2024-03-01 00:00:00"), 7, QStringLiteral("NF"),
                           description);
    plant.addInconsistency(1, QStringLiteral("2024-03-02 00:00:00"), 8, QStringLiteral("NF"),
                           QStringLiteral("linha seguinte"));
    TF_ProcessarContabilizacaoInconsistencia listing;
    // Created before the click so that the message raised while printing is captured. Exactly one
    // is expected below.
    ui::DialogRecorder recorder;

    // The checks that follow rely on the PDF already being in the spool folder when click()
    // returns.
    listing.B_Imprime->click();

    // No printer here: the pages went to the spool folder, and the user was told where.
    QCOMPARE(recorder.messages().size(), 1);
    const QStringList spooled = QDir(m_spool.path()).entryList({QStringLiteral("*.pdf")});
    QCOMPARE(spooled.size(), 1);
    const QStringList pages = pdftools::pageTexts(m_spool.filePath(spooled.first()));
    // Both rows, the long description included, must fit on a single page.
    QCOMPARE(pages.size(), 1);
    // simplified() turns the line breaks of the wrapped description into single spaces, so words
    // can be searched across lines.
    const QString text = pages.first().simplified();
    QVERIFY(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    QVERIFY(text.contains(QStringLiteral("<Todas>")));
    QVERIFY(text.contains(QStringLiteral("Emissão:")));
    QVERIFY(text.contains(QStringLiteral("Pag.:")));
    // Every word of the description, in order, and the next row below all of it.
    qsizetype from = 0;
    // Each search starts where the previous match ended, so the words must appear in order.
    // Finding palavra080 after palavra079 shows the text was not cut.
    for (const QString &word : description.split(QLatin1Char(' '))) {
        const qsizetype at = text.indexOf(word, from);
        QVERIFY2(at >= 0, qPrintable(word));
        from = at + word.size();
    }
    // Searching from after the last description word proves the next row is printed below all of
    // the description.
    QVERIFY(text.indexOf(QStringLiteral("linha seguinte"), from) > 0);
}

QTEST_MAIN(tst_Inconsistencia)
#include "tst_Inconsistencia.moc"
