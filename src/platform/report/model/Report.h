#pragma once

#include "platform/report/model/Band.h"
#include "platform/report/model/PageSetup.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <memory>
#include <vector>

namespace report {

class DataPipeline;
class Group;
class PageSection;

// Output device names, as the layouts select them.
inline constexpr QLatin1StringView screenDeviceName("Screen");
inline constexpr QLatin1StringView printerDeviceName("printer");
inline constexpr QLatin1StringView pdfFileDeviceName("PDFFile");

// A banded report: page setup, a header and a footer band on every page, nested groups (outer
// first), a detail band printed once per row, and a summary after the last row. The report
// reads its rows from a pipeline it does not own.
//
// Producing pages: report::generate() (fill/Layout.h) runs the before-print hook, then lays the
// rows out into a Document. The report names its device and print settings; report::print()
// (devices/Print.h) reads them as one value, generates and sends the pages there, and the
// viewer (devices/Viewer.h) generates the report it shows.
//
// A layout in short:
//     report.setPageSetup(setup);                       // paper, orientation, margins in mm
//     report.header()->setHeight(42.9);
//     auto *title = report.header()->add<report::Label>("ppLblTitulo");
//     title->setGeometry(0, 11.4, 284.3, 5.5);          // left, top (in the band), width, height
//     title->setFont("Arial", 14, true);
//     title->setAlignment(Qt::AlignRight);
//     report::Group *product = report.addGroup("CODIGO_PRODUTO_FILTRO");
//     product->setKeepTogether(true);
//     auto *sum = product->footer()->add<report::SumText>("ppDBCalc1");
//     sum->setField("PESO_CONSUMIDO_E");
//     sum->setDisplayFormat("#,0.000;-#,0.000");
//     connect(&report, &report::Report::beforePrint, this, &Form::ppRelatorioBeforePrint);
//     report.setPipeline(&pipeline);
//     report.setDeviceType("printer");
//     report::print(report);
class Report : public QObject
{
    Q_OBJECT

public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    PageSetup pageSetup() const { return m_pageSetup; }
    void setPageSetup(const PageSetup &setup) { m_pageSetup = setup; }

    DataPipeline *pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline *pipeline) { m_pipeline = pipeline; }

    Band *header() { return &m_header; }
    Band *footer() { return &m_footer; }
    Band *detail() { return &m_detail; }
    Band *summary() { return &m_summary; }
    const Band *header() const { return &m_header; }
    const Band *footer() const { return &m_footer; }
    const Band *detail() const { return &m_detail; }
    const Band *summary() const { return &m_summary; }

    // A new innermost group on `field`.
    Group *addGroup(const QString &field);
    int groupCount() const { return int(m_groups.size()); }
    Group *group(int level) const { return m_groups.at(level).get(); } // 0 is the outermost

    // All bands in print order: header, group headers (outer first), detail, group footers
    // (inner first), summary, footer.
    QList<Band *> bands() const;
    // Producers of pages after the summary, in the order they run; the report does not own
    // them (see PageSection).
    void addSection(const PageSection *section) { m_sections.append(section); }
    void clearSections() { m_sections.clear(); }
    const QList<const PageSection *> &sections() const { return m_sections; }

    // The element of that name in any band, or nullptr.
    Element *findElement(const QString &name) const;
    template<typename T>
    T *find(const QString &name) const
    {
        return dynamic_cast<T *>(findElement(name));
    }

    // The moment printed by print date-time texts; invalid (the default) means the moment
    // generation starts.
    QDateTime printDateTime() const { return m_printDateTime; }
    void setPrintDateTime(const QDateTime &moment) { m_printDateTime = moment; }

    // Device selection and its settings, as the layouts set them (devices/OutputSettings.h reads
    // them).
    QString deviceType() const { return m_deviceType; }
    void setDeviceType(const QString &name) { m_deviceType = name; } // "Screen", ...
    QString outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString &path) { m_outputFileName = path; }
    // Whether the printer device asks with the print dialog first (file devices never ask).
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool on) { m_showPrintDialog = on; }
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool on) { m_allowPrintToFile = on; }
    // The page the print dialog offers as "current page" (the viewer sets the page it shows).
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }

    // Runs the before-print hook; the fill step's generate() (fill/Layout.h) calls it before it
    // lays the rows out. Throws ReportError when the report has no pipeline.
    void runBeforePrint();

Q_SIGNALS:
    // Each time the report starts producing pages, before any row is read: the place to set
    // texts, visibility and positions of elements.
    void beforePrint();

private:
    Q_DISABLE_COPY(Report)

    PageSetup m_pageSetup;
    DataPipeline *m_pipeline = nullptr;
    Band m_header{Band::Kind::Header};
    Band m_footer{Band::Kind::Footer};
    Band m_detail{Band::Kind::Detail};
    Band m_summary{Band::Kind::Summary};
    std::vector<std::unique_ptr<Group>> m_groups;
    QList<const PageSection *> m_sections;
    QDateTime m_printDateTime;
    QString m_deviceType = screenDeviceName;
    QString m_outputFileName;
    bool m_showPrintDialog = true;
    bool m_allowPrintToFile = false;
    int m_currentPage = 1;
};

} // namespace report
