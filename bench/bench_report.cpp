// A synthetic report shaped like the yield layouts: A4 landscape, a header with logo, title,
// captions and lines, two nested groups kept together (product, production table), detail lines
// of nine columns with vertical rules, sums in both group footers and in the summary, and a
// footer with user, print date-time and page number. About 2,000 pages.
//
// Prints: BENCH report_pages, report_detail_lines_per_page, report_layout_pages_per_s and
// report_pdf_pages_per_s (wall clock; the *_per_cpu_s lines per second of processor time),
// report_pdf_kb_per_page, report_peak_memory_mb.
// The targets: layout at least 2,000 pages a second, the PDF written at 200 pages a second or
// more, at most 30 KB a page.

#include "platform/format/FormatSettings.h"
#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/Image.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/Line.h"
#include "platform/report/model/MemoryPipeline.h"
#include "platform/report/model/Rectangle.h"
#include "platform/report/model/Report.h"
#include "platform/report/model/SumText.h"
#include "platform/report/model/SystemText.h"
#include "platform/report/pages/Document.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

using namespace report;

namespace {

constexpr double width = 284.3;
const QString weight = QStringLiteral("#,0.000;-#,0.000");
const QString percent = QStringLiteral("#,0.00;-#,0.00");

struct Column
{
    const char *field;
    double left;
    double width;
    const char *format;
};

const Column columns[] = {
    {"PESO_PROGRAMADO_E", 102.7, 26.7, "w"}, {"PESO_CONSUMIDO_E", 131.2, 26.7, "w"},
    {"PESO_DESVIO_E", 161.1, 19.8, "w"},     {"PESO_PROGRAMADA_S", 184.2, 26.7, "w"},
    {"PESO_PRODUZIDO_S", 212.7, 26.7, "w"},  {"PESO_DESVIO_S", 242.6, 19.8, "w"},
};

Line *addLine(Band *band, const QString &name, double left, double top, double w, double h)
{
    auto *line = band->add<Line>(name);
    line->setGeometry(left, top, w, h);
    return line;
}

void addRules(Band *band, const QString &prefix, double top)
{
    const double rules[] = {101.6, 182.8, 263.5};
    int n = 0;
    for (double x : rules)
        addLine(band, prefix + QString::number(++n), x, top, 0, band->height() - top);
}

template<typename T>
T *addText(Band *band, const QString &name, double left, double top, double w,
           Qt::Alignment alignment = Qt::AlignLeft, bool bold = false)
{
    auto *text = band->add<T>(name);
    text->setGeometry(left, top, w, 3.5);
    text->setFont(QStringLiteral("Arial"), 8, bold);
    text->setAlignment(alignment);
    return text;
}

void addSums(Band *band, const QString &prefix, const QString &percentField)
{
    for (const Column &column : columns) {
        auto *sum = addText<SumText>(band, prefix + QLatin1StringView(column.field), column.left,
                                     0.5, column.width, Qt::AlignRight, true);
        sum->setField(QLatin1StringView(column.field));
        sum->setDisplayFormat(weight);
    }
    auto *yield = addText<DataText>(band, prefix + percentField, 265.4, 0.5, 17.2, Qt::AlignRight,
                                    true);
    yield->setField(percentField);
    yield->setDisplayFormat(percent);
    addRules(band, prefix + QStringLiteral("rule"), 0);
}

void buildLayout(Report &report, const QImage &logo)
{
    PageSetup setup;
    setup.paper = QPageSize::A4;
    setup.orientation = QPageLayout::Landscape;
    report.setPageSetup(setup);

    Band *header = report.header();
    header->setHeight(42.9);
    auto *image = header->add<Image>(QStringLiteral("ppImage2"));
    image->setGeometry(1.6, 1.3, 41.0, 16.1);
    image->setPicture(logo);
    auto *title = addText<Label>(header, QStringLiteral("ppLblTitulo"), 120, 11.4, 164.3,
                                 Qt::AlignRight, true);
    title->setFont(QStringLiteral("Arial"), 14, true);
    title->setText(QStringLiteral("Rendimento Desossa (Ordem Produção)"));
    addLine(header, QStringLiteral("lnTop"), 0, 18.3, width, 0);
    const char *captions[] = {"Empresa:", "Linha de Produção:", "Turno Produção:",
                              "Período Programação:", "Produto:"};
    const double tops[] = {20.1, 24.3, 28.6, 32.8, 36.8};
    for (int i = 0; i < 5; ++i) {
        auto *caption = addText<Label>(header, QStringLiteral("cap%1").arg(i), 0, tops[i], 29.9,
                                       Qt::AlignRight);
        caption->setFont(QStringLiteral("Arial"), 8, false, true);
        caption->setText(QString::fromUtf8(captions[i]));
        auto *value = addText<Label>(header, QStringLiteral("val%1").arg(i), 30.4, tops[i], 150);
        value->setFont(QStringLiteral("Arial"), 8, false, true);
        value->setText(QStringLiteral("01 - Frigorífico Exemplo Indústria e Comércio"));
    }
    auto *box = header->add<Rectangle>(QStringLiteral("shpPCP050"));
    box->setGeometry(262, 37.3, 22.3, 4.5);
    box->setFillColour(QColor(215, 215, 215));
    auto *code = addText<Label>(header, QStringLiteral("lblPCP050"), 262, 37.6, 22.3,
                                Qt::AlignRight, true);
    code->setFont(QStringLiteral("Arial"), 10, true);
    code->setText(QStringLiteral("PCP050"));
    addLine(header, QStringLiteral("lnBottom"), 0, 42.6, width, 0);

    Band *footer = report.footer();
    footer->setHeight(5.3);
    addLine(footer, QStringLiteral("lnFooter"), 0, 0.3, width, 0);
    addText<Label>(footer, QStringLiteral("lblSoftware"), 1.3, 1.2, 60)
        ->setText(QStringLiteral("KORVANTE Software"));
    addText<Label>(footer, QStringLiteral("lblUsuarioTxt"), 127.3, 1.2, 11)
        ->setText(QStringLiteral("Usuário:"));
    addText<Label>(footer, QStringLiteral("ppLblUsuario"), 138.9, 1.2, 80)
        ->setText(QStringLiteral("OPERADOR"));
    addText<Label>(footer, QStringLiteral("lblEmissao"), 224.6, 1.2, 12)
        ->setText(QStringLiteral("Emissão:"));
    auto *moment = footer->add<SystemText>(QStringLiteral("sysDate"),
                                           SystemText::Variable::PrintDateTime);
    moment->setGeometry(237.3, 1.2, 28, 3.5);
    addText<Label>(footer, QStringLiteral("lblPagina"), 268.3, 1.2, 10)
        ->setText(QStringLiteral("Página:"));
    auto *page = footer->add<SystemText>(QStringLiteral("sysPage"),
                                         SystemText::Variable::PageNumber);
    page->setGeometry(276, 1.2, 8.3, 3.5);
    page->setAlignment(Qt::AlignRight);

    Group *product = report.addGroup(QStringLiteral("CODIGO_PRODUTO_FILTRO"));
    product->setKeepTogether(true);
    Band *productHeader = product->header();
    productHeader->setHeight(16.1);
    addText<Label>(productHeader, QStringLiteral("lblProdutoQuebra"), 1.3, 1.6, 12, Qt::AlignRight,
                   true)
        ->setText(QStringLiteral("Produto:"));
    addText<DataText>(productHeader, QStringLiteral("txtProdutoQuebra"), 14.0, 1.6, 87.0,
                      Qt::AlignLeft, true)
        ->setField(QStringLiteral("P_PRODUTO_QUEBRA"));
    auto *grey = productHeader->add<Rectangle>(QStringLiteral("shpTitulos"));
    grey->setGeometry(101.9, 6.4, 161.7, 4.5);
    grey->setFillColour(QColor(229, 229, 229));
    addLine(productHeader, QStringLiteral("lnH1"), 0, 6.1, width, 0);
    addLine(productHeader, QStringLiteral("lnH2"), 0, 16.0, width, 0);
    addLine(productHeader, QStringLiteral("lnH3"), 101.6, 9.5, width - 101.6, 0);
    addRules(productHeader, QStringLiteral("ruleH"), 6.1);
    addText<Label>(productHeader, QStringLiteral("lblEntrada"), 101.6, 7.1, 81.2, Qt::AlignHCenter)
        ->setText(QStringLiteral("Peso Entrada"));
    addText<Label>(productHeader, QStringLiteral("lblSaida"), 182.8, 7.1, 80.7, Qt::AlignHCenter)
        ->setText(QStringLiteral("Peso Saída"));
    addText<Label>(productHeader, QStringLiteral("lblPct"), 263.5, 7.1, 20.8, Qt::AlignHCenter)
        ->setText(QStringLiteral("%"));
    const char *headings[] = {"Programado", "Consumido", "Desvio",
                              "Programado", "Produzida", "Desvio"};
    int h = 0;
    for (const Column &column : columns) {
        addText<Label>(productHeader, QStringLiteral("lblCol%1").arg(h), column.left, 11.6,
                       column.width, Qt::AlignRight)
            ->setText(QLatin1StringView(headings[h]));
        ++h;
    }
    addText<Label>(productHeader, QStringLiteral("ppLblOp"), 0.3, 11.6, 12.2, Qt::AlignRight)
        ->setText(QStringLiteral("OP"));
    addText<Label>(productHeader, QStringLiteral("ppLblItem"), 13.2, 11.6, 12.2, Qt::AlignRight)
        ->setText(QStringLiteral("Produto"));
    addText<Label>(productHeader, QStringLiteral("ppLblDescricao"), 27.8, 11.6, 73.0)
        ->setText(QStringLiteral("Descrição"));
    addText<Label>(productHeader, QStringLiteral("lblRend"), 265.4, 11.6, 17.2, Qt::AlignRight)
        ->setText(QStringLiteral("Rendimento"));

    Group *table = report.addGroup(QStringLiteral("ID_TABELA_PCP"));
    table->setKeepTogether(true);
    Band *tableFooter = table->footer();
    tableFooter->setHeight(4.8);
    addSums(tableFooter, QStringLiteral("g2"), QStringLiteral("PERCENTUAL_RENDIMENTO_OP"));
    addLine(tableFooter, QStringLiteral("lnG2Top"), 101.6, 0, width - 101.6, 0);
    addLine(tableFooter, QStringLiteral("lnG2Bottom"), 0, 4.7, width, 0);

    Band *productFooter = product->footer();
    productFooter->setHeight(4.8);
    addSums(productFooter, QStringLiteral("g1"), QStringLiteral("PERCENTUAL_RENDIMENTO_PRODUTO"));
    addLine(productFooter, QStringLiteral("lnG1Bottom"), 0, 4.7, width, 0);

    Band *detail = report.detail();
    detail->setHeight(4.0);
    auto *op = addText<DataText>(detail, QStringLiteral("ppTxtOp"), 0.3, 0.3, 12.2, Qt::AlignRight);
    op->setField(QStringLiteral("ID_TABELA_PCP"));
    op->setSuppressRepeatedValues(true);
    addText<DataText>(detail, QStringLiteral("ppTxtItem"), 13.2, 0.3, 12.2, Qt::AlignRight)
        ->setField(QStringLiteral("CODIGO_PRODUTO"));
    addText<DataText>(detail, QStringLiteral("ppTxtDescricao"), 27.8, 0.3, 73.0)
        ->setField(QStringLiteral("DESCRICAO_PRODUTO"));
    for (const Column &column : columns) {
        auto *value = addText<DataText>(detail, QStringLiteral("txt") + column.field, column.left,
                                        0.3, column.width, Qt::AlignRight);
        value->setField(QLatin1StringView(column.field));
        value->setDisplayFormat(weight);
    }
    addRules(detail, QStringLiteral("ruleD"), 0);

    Band *summary = report.summary();
    summary->setHeight(14.3);
    addLine(summary, QStringLiteral("lnS1"), 0, 1.3, width, 0);
    addText<Label>(summary, QStringLiteral("lblTotal"), 1.3, 1.8, 20, Qt::AlignLeft, true)
        ->setText(QStringLiteral("TOTAL"));
    addSums(summary, QStringLiteral("s"), QStringLiteral("PERCENTUAL_RENDIMENTO_GERAL"));
    addLine(summary, QStringLiteral("lnS2"), 0, 6.4, width, 0);
}

void fillRows(MemoryPipeline &pipeline, int products, int tablesPerProduct, int linesPerTable)
{
    pipeline.setFieldNames({
        QStringLiteral("CODIGO_PRODUTO_FILTRO"),
        QStringLiteral("P_PRODUTO_QUEBRA"),
        QStringLiteral("ID_TABELA_PCP"),
        QStringLiteral("CODIGO_PRODUTO"),
        QStringLiteral("DESCRICAO_PRODUTO"),
        QStringLiteral("PESO_PROGRAMADO_E"),
        QStringLiteral("PESO_CONSUMIDO_E"),
        QStringLiteral("PESO_DESVIO_E"),
        QStringLiteral("PESO_PROGRAMADA_S"),
        QStringLiteral("PESO_PRODUZIDO_S"),
        QStringLiteral("PESO_DESVIO_S"),
        QStringLiteral("PERCENTUAL_RENDIMENTO_OP"),
        QStringLiteral("PERCENTUAL_RENDIMENTO_PRODUTO"),
        QStringLiteral("PERCENTUAL_RENDIMENTO_GERAL"),
    });
    const QVariant null(QMetaType(QMetaType::Double));
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    int table = 1000;
    for (int p = 0; p < products; ++p) {
        const int code = 50000 + p;
        const QString name
            = QStringLiteral("%1 - LINGUIÇA TOSCANA CONGELADA %2 KG").arg(code).arg(p % 7 + 1);
        for (int t = 0; t < tablesPerProduct; ++t) {
            ++table;
            for (int l = 0; l < linesPerTable; ++l) {
                const bool input = l < linesPerTable / 2;
                const double programmed = std::round(next() * 250000) / 100;
                const double actual = std::round(next() * 250000) / 100;
                const QVariant a = programmed, b = actual, c = actual - programmed;
                pipeline.addRow({code, name, table, 70000 + l * 13 + p % 100,
                                 QStringLiteral("MATÉRIA-PRIMA CARNE SUÍNA RESFRIADA %1").arg(l),
                                 input ? a : null, input ? b : null, input ? c : null,
                                 input ? null : a, input ? null : b, input ? null : c, next() * 100,
                                 next() * 100, 97.53});
            }
        }
    }
}

QImage makeLogo()
{
    QImage logo(410, 161, QImage::Format_RGB32);
    QPainter painter(&logo);
    QLinearGradient gradient(0, 0, 410, 161);
    gradient.setColorAt(0, QColor(10, 60, 120));
    gradient.setColorAt(1, QColor(200, 220, 240));
    painter.fillRect(logo.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Arial"), 40, QFont::Bold));
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
    return logo;
}

// Processor time of this process: on a machine shared with builds the wall clock says more about
// the neighbours than about the engine, so both are reported.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void bench(const char *name, double value, const char *unit)
{
    benchsupport::figure(QLatin1StringView(name), value, unit, 1);
}

void bench(const char *name, double value, const char *unit, benchsupport::Target target)
{
    benchsupport::figure(QLatin1StringView(name), value, unit, target, 1);
}

// The pages the layout gives the fixture: a report that lost rows or pages would read as a fast
// one.
constexpr int ExpectedPages = 2560;

void run()
{
    MemoryPipeline pipeline;
    // Ten production tables of ten lines per product. Tables are kept together, so a page holds
    // two tables under a product heading or three on a continuation page: some 25 detail lines
    // a page on average, and 640 products make a little over 2,000 pages.
    fillRows(pipeline, 640, 10, 10);
    const int rows = pipeline.rowCount();
    Report report;
    buildLayout(report, makeLogo());
    report.setPipeline(&pipeline);

    QElapsedTimer timer;
    timer.start();
    double cpu = cpuSeconds();
    const auto document = report::generate(report);
    const double layoutSeconds = timer.nsecsElapsed() / 1e9;
    const double layoutCpu = cpuSeconds() - cpu;
    const int pages = document->pageCount();
    benchsupport::expectCount(QStringLiteral("report pages"), pages, ExpectedPages);
    bench("report_pages", pages, "pages");
    bench("report_detail_lines_per_page", double(rows) / pages, "lines/page");
    bench("report_layout_pages_per_s", pages / layoutSeconds, "pages/s",
          benchsupport::atLeast(2000));
    bench("report_layout_pages_per_cpu_s", pages / layoutCpu, "pages/s",
          benchsupport::atLeast(2000));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    const QString keep = qEnvironmentVariable("PCP050_BENCH_KEEP_PDF");
    timer.restart();
    cpu = cpuSeconds();
    PdfFileDevice::write(*document, keep.isEmpty() ? path : keep);
    const double pdfSeconds = timer.nsecsElapsed() / 1e9;
    const double pdfCpu = cpuSeconds() - cpu;
    const QFileInfo written(keep.isEmpty() ? path : keep);
    if (!written.exists())
        throw std::runtime_error("the PDF was not written");
    bench("report_pdf_pages_per_s", pages / pdfSeconds, "pages/s", benchsupport::atLeast(200));
    bench("report_pdf_pages_per_cpu_s", pages / pdfCpu, "pages/s", benchsupport::atLeast(200));
    bench("report_pdf_kb_per_page", written.size() / 1024.0 / pages, "KB/page",
          benchsupport::atMost(30));
    bench("report_peak_memory_mb", peakMemoryMb(), "MB");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    format::FormatSettings::instance().setDecimalSeparator(QLatin1Char(','));
    format::FormatSettings::instance().setThousandSeparator(QLatin1Char('.'));
    try {
        run();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_report: %s\n", error.what());
        return 1;
    }
    return 0;
}
