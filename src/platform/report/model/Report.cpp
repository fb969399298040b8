#include "platform/report/model/Report.h"

#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/devices/PrinterDevice.h"
#include "platform/report/devices/ScreenDevice.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/DataPipeline.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/Document.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace report {

Report::Report(QObject *parent)
    : QObject(parent)
{
}

Report::~Report() = default;

Group *Report::addGroup(const QString &field)
{
    m_groups.push_back(std::make_unique<Group>(field));
    return m_groups.back().get();
}

QList<Band *> Report::bands() const
{
    auto *self = const_cast<Report *>(this);
    QList<Band *> list {self->header()};
    for (const auto &group : m_groups)
        list.append(group->header());
    list.append(self->detail());
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        list.append((*it)->footer());
    list.append(self->summary());
    list.append(self->footer());
    return list;
}

Element *Report::findElement(const QString &name) const
{
    const QList<Band *> all = bands();
    for (Band *band : all) {
        if (Element *element = band->element(name))
            return element;
    }
    return nullptr;
}

std::shared_ptr<const Document> Report::generate(const ProgressCallback &progress)
{
    if (!m_pipeline)
        throw ReportError(tr("O relatório não tem dados ligados."));
    Q_EMIT beforePrint();
    return Layout::run(*this, progress);
}

PrintResult Report::print(const ProgressCallback &progress)
{
    if (m_deviceType.compare(screenDeviceName, Qt::CaseInsensitive) == 0) {
        if (!m_screen)
            throw ReportError(tr("O relatório não está ligado a uma visualização."));
        return m_screen->generate();
    }
    if (m_deviceType.compare(printerDeviceName, Qt::CaseInsensitive) != 0
        && m_deviceType.compare(pdfFileDeviceName, Qt::CaseInsensitive) != 0) {
        throw ReportError(tr("Dispositivo de saída desconhecido: \"%1\".").arg(m_deviceType));
    }
    const std::shared_ptr<const Document> document = generate(progress);
    return printDocument(*document);
}

PrintResult Report::printDocument(const Document &document, const QPageRanges &pages)
{
    if (m_deviceType.compare(pdfFileDeviceName, Qt::CaseInsensitive) == 0) {
        if (m_outputFileName.isEmpty())
            throw ReportError(tr("Não foi informado o arquivo de saída do relatório."));
        PdfFileDevice::write(document, m_outputFileName, pages);
        PrintResult result;
        result.outcome = PrintResult::Outcome::FileWritten;
        result.pageCount = document.pageCount();
        result.filePath = QFileInfo(m_outputFileName).absoluteFilePath();
        return result;
    }
    if (m_deviceType.compare(printerDeviceName, Qt::CaseInsensitive) == 0) {
        PrinterDevice::Options options;
        options.showPrintDialog = m_showPrintDialog;
        options.allowPrintToFile = m_allowPrintToFile;
        options.currentPage = m_currentPage;
        options.pages = pages;
        return PrinterDevice::print(document, options);
    }
    throw ReportError(tr("Dispositivo de saída desconhecido: \"%1\".").arg(m_deviceType));
}

} // namespace report
