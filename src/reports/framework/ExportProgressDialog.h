#pragma once

#include <QPointer>

class QProgressDialog;
class QWidget;

// The progress of a long export over the window it runs from: shown from the first block of
// rows when the export has many rows (exportProgressRows), never for a short one. It has no
// cancel button: an export runs to its end, as it always has, and the window stays blocked
// meanwhile. Called as an ExportProgress.
class ExportProgressDialog
{
public:
    ExportProgressDialog(QWidget *window, int rowCount);
    ~ExportProgressDialog();
    Q_DISABLE_COPY(ExportProgressDialog)

    void operator()(int rowsDone, int rowCount);

private:
    QPointer<QProgressDialog> m_dialog;
};
