/*
 * Shows a modal progress bar over the exporting window while many rows are written. A short export
 * gets no dialog, and every call on it then does nothing.
 */
#include "reports/framework/ExportProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "reports/framework/QueryWorkbook.h"

ExportProgressDialog::ExportProgressDialog(QWidget *window, int rowCount)
{
    // Below exportProgressRows, m_dialog stays null, so operator() and the destructor do nothing.
    if (rowCount < exportProgressRows)
        return;
    m_dialog = new QProgressDialog(window);
    m_dialog->setObjectName(QStringLiteral("ExportProgress"));
    m_dialog->setWindowTitle(QCoreApplication::translate("ExportProgressDialog", "Exportando"));
    m_dialog->setLabelText(
        QCoreApplication::translate("ExportProgressDialog", "Gravando %1 registros...")
            .arg(rowCount));
    m_dialog->setCancelButton(nullptr);
    // Application-modal: the bar repaints while the rows are written, and no click elsewhere can
    // start something on the data being walked.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // Without these, reaching the last row would reset or hide the bar while the export is still
    // finishing.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setRange(0, rowCount);
    m_dialog->setValue(0);
}

ExportProgressDialog::~ExportProgressDialog()
{
    // The QPointer is null once the window has deleted its child, and deleting null is harmless.
    delete m_dialog.data();
}

void ExportProgressDialog::operator()(int rowsDone, int)
{
    if (m_dialog)
        m_dialog->setValue(rowsDone);
}
