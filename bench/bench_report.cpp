// A synthetic report shaped like the yield layouts: A4 landscape, a header with logo, title,
// captions and lines, two nested groups kept together (product, production table), detail lines
// of nine columns with vertical rules, sums in both group footers and in the summary, and a
// footer with user, print date-time and page number. 2,560 pages.
//
// Prints: BENCH report_pages, report_detail_lines_per_page, report_layout_pages_per_s and
// report_pdf_pages_per_s (wall clock; the *_per_cpu_s lines per second of processor time),
// report_pdf_kb_per_page, report_peak_memory_mb.
// The targets: layout at least 2,000 pages a second, the PDF written at 200 pages a second or
// more, at most 30 KB a page.
//
// Then the same report at 1,000, 5,000 and 10,000 pages, each size in a process of its own (the
// peak resident set only grows, so a size measured after a larger one would read the larger
// one's peak). Its rows are computed as the engine asks for them, so what grows with the size
// is what the engine holds, not the fixture. Per size <n>:
//   report_<n>_base_mb            resident set before the layout (the program, Qt, the fonts);
//   report_<n>_layout_peak_mb     peak after laying out every page;
//   report_<n>_layout_ms_per_page and _layout_cpu_ms_per_page;
//   report_<n>_pdf_peak_mb        peak after the pages are also written as a PDF;
//   report_<n>_pdf_ms_per_page and _pdf_cpu_ms_per_page, layout and PDF together;
//   report_<n>_streamed_pdf_peak_mb, _ms_per_page and _cpu_ms_per_page: the report printed to a
//                                 PDF file as the device does it, each page written as it is
//                                 laid out, in a process of its own;
//   report_first_page_<n>_s       from the rows being there to the preview window (the module's
//                                 TF_Preview and its page viewer, as a user opens it) having
//                                 drawn page 1, in a process of its own;
//   report_<n>_preview_peak_mb    that process's peak.
// The targets: 10,000 pages in at most 150 MB (laid out, written, previewed), the first page
// within half a second at any size.
// PCP050_BENCH_KEEP_PREVIEW=FILE.png run with --preview PAGES saves the window as it stood when
// the time was taken.

#include "platform/format/FormatSettings.h"
#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/devices/Print.h"
#include "platform/report/devices/Viewer.h"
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
#include "reports/framework/U_Preview.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cmath>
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

QStringList yieldFields()
{
    return {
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
    };
}

void fillRows(MemoryPipeline &pipeline, int products, int tablesPerProduct, int linesPerTable)
{
    pipeline.setFieldNames(yieldFields());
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

// The same rows computed from their number when the engine asks for them: holding 250,000
// rows as lists of variants would cost the sized runs more than their pages do, which is not
// what the module's data sets cost (they are held compactly) and not what is measured there.
class ComputedRows : public DataPipeline
{
public:
    ComputedRows(int products, int tablesPerProduct, int linesPerTable)
        : m_fields(yieldFields())
        , m_tables(tablesPerProduct)
        , m_lines(linesPerTable)
        , m_rows(products * tablesPerProduct * linesPerTable)
    {
        for (int p = 0; p < products; ++p)
            m_names.append(QStringLiteral("%1 - LINGUIÇA TOSCANA CONGELADA %2 KG")
                               .arg(50000 + p)
                               .arg(p % 7 + 1));
        for (int l = 0; l < linesPerTable; ++l)
            m_descriptions.append(QStringLiteral("MATÉRIA-PRIMA CARNE SUÍNA RESFRIADA %1").arg(l));
    }

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return m_rows; }

    QVariant value(int row, int field) const override
    {
        const int product = row / (m_tables * m_lines);
        const int line = row % m_lines;
        const bool input = line < m_lines / 2;
        const double programmed = std::round(unit(row, 0) * 250000) / 100;
        const double actual = std::round(unit(row, 1) * 250000) / 100;
        switch (field) {
        case 0:
            return 50000 + product;
        case 1:
            return m_names.at(product);
        case 2:
            return 1001 + row / m_lines;
        case 3:
            return 70000 + line * 13 + product % 100;
        case 4:
            return m_descriptions.at(line);
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10: {
            if (input != (field < 8))
                return QVariant(QMetaType(QMetaType::Double));
            const int kind = (field - 5) % 3;
            return kind == 0 ? programmed : kind == 1 ? actual : actual - programmed;
        }
        case 11:
        case 12:
            return unit(row, field) * 100;
        case 13:
            return 97.53;
        default:
            return {};
        }
    }

private:
    // A number in [0, 1) that depends only on the row and the field: the same value however
    // often and in whatever order the engine asks.
    static double unit(int row, int salt)
    {
        quint64 x = quint64(row) * 0x9E3779B97F4A7C15ull + quint64(salt) * 0xBF58476D1CE4E5B9ull;
        x ^= x >> 31;
        x *= 0x94D049BB133111EBull;
        x ^= x >> 29;
        return (x >> 11) / double(1ull << 53);
    }

    QStringList m_fields;
    QStringList m_names;
    QStringList m_descriptions;
    int m_tables;
    int m_lines;
    int m_rows;
};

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

// The peak resident set of this program's own memory. Not getrusage's ru_maxrss: Linux carries
// that across fork and exec, so a measurement started by the full run would read the full run's
// peak. VmHWM belongs to the address space the program was started with.
double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("VmHWM:"))
                continue;
            bool read = false;
            const double kb = line.mid(6).trimmed().split(' ').value(0).toDouble(&read);
            if (read)
                return kb / 1024.0;
        }
    }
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

// Ten tables of ten lines per product lay out as four pages a product (two tables under the
// product heading, three on each continuation page, two on the last), the summary fitting on
// the last one.
constexpr int PagesPerProduct = 4;

QString sizedName(const char *pattern, int pages)
{
    return QString::fromLatin1(pattern).arg(pages);
}

// Layout, then the PDF, of a report of `pages` pages in this process.
void runSized(int pages)
{
    ComputedRows rows(pages / PagesPerProduct, 10, 10);
    Report report;
    buildLayout(report, makeLogo());
    report.setPipeline(&rows);
    benchsupport::figure(sizedName("report_%1_base_mb", pages), peakMemoryMb(), "MB", 1);

    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    auto document = report::generate(report);
    const double layoutSeconds = timer.nsecsElapsed() / 1e9;
    const double layoutCpu = cpuSeconds() - cpu;
    const double layoutPeak = peakMemoryMb();
    benchsupport::expectCount(QStringLiteral("report pages"), document->pageCount(), pages);
    benchsupport::figure(sizedName("report_%1_layout_peak_mb", pages), layoutPeak, "MB",
                         benchsupport::atMost(150), 1);
    benchsupport::figure(sizedName("report_%1_layout_ms_per_page", pages),
                         layoutSeconds * 1000 / pages, "ms/page");
    benchsupport::figure(sizedName("report_%1_layout_cpu_ms_per_page", pages),
                         layoutCpu * 1000 / pages, "ms/page");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    PdfFileDevice::write(*document, path);
    const double totalSeconds = timer.nsecsElapsed() / 1e9;
    const double totalCpu = cpuSeconds() - cpu;
    if (!QFileInfo::exists(path))
        throw std::runtime_error("the PDF was not written");
    benchsupport::figure(sizedName("report_%1_pdf_peak_mb", pages), peakMemoryMb(), "MB",
                         benchsupport::atMost(150), 1);
    benchsupport::figure(sizedName("report_%1_pdf_ms_per_page", pages), totalSeconds * 1000 / pages,
                         "ms/page");
    benchsupport::figure(sizedName("report_%1_pdf_cpu_ms_per_page", pages), totalCpu * 1000 / pages,
                         "ms/page");
}

// The report printed to a PDF file by the device, which writes each page as it is laid out, in
// this process.
void runStreamed(int pages)
{
    ComputedRows rows(pages / PagesPerProduct, 10, 10);
    Report report;
    buildLayout(report, makeLogo());
    report.setPipeline(&rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    report.setDeviceType(report::pdfFileDeviceName);
    report.setOutputFileName(path);

    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    const PrintResult result = report::print(report);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double used = cpuSeconds() - cpu;
    if (!QFileInfo::exists(path))
        throw std::runtime_error("the PDF was not written");
    benchsupport::expectCount(QStringLiteral("report pages"), result.pageCount, pages);
    benchsupport::figure(sizedName("report_%1_streamed_pdf_peak_mb", pages), peakMemoryMb(), "MB",
                         1);
    benchsupport::figure(sizedName("report_%1_streamed_pdf_ms_per_page", pages),
                         seconds * 1000 / pages, "ms/page");
    benchsupport::figure(sizedName("report_%1_streamed_pdf_cpu_ms_per_page", pages),
                         used * 1000 / pages, "ms/page");
}

// Watches every widget for the page viewer's first paint with page 1 on it and notes the time
// once that paint has been handled (the page is drawn inside it), then closes the window.
class FirstPageWatch : public QObject
{
public:
    explicit FirstPageWatch(const QElapsedTimer &clock)
        : m_clock(clock)
    {}

    bool seen() const { return m_seconds >= 0; }
    double seconds() const { return m_seconds; }
    int pageCount() const { return m_pages; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_pending || seen())
            return false;
        auto *viewer = qobject_cast<report::Viewer *>(watched->parent());
        if (!viewer || watched != viewer->viewport() || viewer->absolutePageNo() != 1)
            return false;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this, viewer = QPointer<report::Viewer>(viewer)] {
                m_seconds = m_clock.nsecsElapsed() / 1e9;
                if (!viewer)
                    return;
                // To see what was timed: the window as it stood, saved after the time was taken.
                const QString keep = qEnvironmentVariable("PCP050_BENCH_KEEP_PREVIEW");
                if (!keep.isEmpty())
                    viewer->window()->grab().save(keep);
                // The rest of the report is laid out behind the first page; the window closes
                // once it is all there, so that the peak is of the whole report held.
                const auto close = [this, viewer] {
                    m_pages = viewer->pageCount();
                    viewer->window()->close();
                };
                if (viewer->isGenerating()) {
                    connect(viewer, &report::Viewer::busyChanged, this, [viewer, close] {
                        if (!viewer->isGenerating())
                            close();
                    });
                } else {
                    close();
                }
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    bool m_pending = false;
    double m_seconds = -1;
    int m_pages = 0;
};

// The preview window as the module opens it, on a report of `pages` pages, in this process.
void runPreview(int pages)
{
    ComputedRows rows(pages / PagesPerProduct, 10, 10);
    Report report;
    buildLayout(report, makeLogo());
    report.setPipeline(&rows);

    QElapsedTimer clock;
    FirstPageWatch watch(clock);
    qApp->installEventFilter(&watch);
    const auto unwatch = qScopeGuard([&watch] { qApp->removeEventFilter(&watch); });
    // A preview that never shows its first page must not hold the run: the window is closed
    // after ten minutes and the missing figure fails the benchmark.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (F_Preview)
            F_Preview->close();
    });
    giveUp.start(600 * 1000);
    clock.start();
    TF_Preview::showReport(&report);
    giveUp.stop();
    if (!watch.seen())
        throw std::runtime_error("the preview never showed its first page");
    benchsupport::expectCount(QStringLiteral("previewed pages"), watch.pageCount(), pages);
    benchsupport::figure(sizedName("report_first_page_%1_s", pages), watch.seconds(), "s",
                         benchsupport::atMost(0.5));
    benchsupport::figure(sizedName("report_%1_preview_peak_mb", pages), peakMemoryMb(), "MB",
                         benchsupport::atMost(150), 1);
}

const int sizes[] = {1000, 5000, 10000};

// Runs this program again for one measurement of one size; its figures go straight to our
// output.
void runChild(const QString &what, int pages)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {what, QString::number(pages)});
    if (!child.waitForStarted(-1) || !child.waitForFinished(-1))
        throw std::runtime_error("the measurement of " + what.toStdString() + " could not run");
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error(
            QStringLiteral("the measurement %1 %2 failed").arg(what).arg(pages).toStdString());
}

void runAll()
{
    run();
    for (int pages : sizes) {
        runChild(QStringLiteral("--layout"), pages);
        runChild(QStringLiteral("--stream"), pages);
        runChild(QStringLiteral("--preview"), pages);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    format::FormatSettings::instance().setDecimalSeparator(QLatin1Char(','));
    format::FormatSettings::instance().setThousandSeparator(QLatin1Char('.'));
    try {
        const QStringList args = app.arguments().mid(1);
        if (args.isEmpty()) {
            runAll();
        } else {
            bool known = false;
            const int pages = args.size() == 2 ? args.at(1).toInt(&known) : 0;
            if (!known || pages <= 0 || pages % PagesPerProduct != 0)
                throw std::runtime_error("usage: bench_report [--layout|--preview|--stream PAGES]");
            if (args.at(0) == QLatin1StringView("--layout"))
                runSized(pages);
            else if (args.at(0) == QLatin1StringView("--preview"))
                runPreview(pages);
            else if (args.at(0) == QLatin1StringView("--stream"))
                runStreamed(pages);
            else
                throw std::runtime_error("usage: bench_report [--layout|--preview|--stream PAGES]");
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_report: %s\n", error.what());
        return 1;
    }
    return 0;
}
