#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Reading PDFs back the way a user's tools would: poppler for text and pictures, qpdf for the
// file's structure.
namespace pdftools {

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString &program, const QStringList &arguments);

// The text of each page, as pdftotext lays it out.
QStringList pageTexts(const QString &path);

// True when qpdf finds nothing wrong with the file's structure.
bool qpdfAccepts(const QString &path);

// Page `page` (from 1) as pdftoppm draws it in grey at `dpi`; null when it cannot.
QImage rasterPage(const QString &path, int page, int dpi);

} // namespace pdftools
