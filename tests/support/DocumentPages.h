#pragma once

#include "platform/report/pages/Document.h"

#include <QList>

namespace testsupport {

// Every page of a document, read back from its store, for tests that look through them all.
inline QList<report::Page> allPages(const report::Document &document)
{
    QList<report::Page> pages;
    for (int index = 0; index < document.pageCount(); ++index)
        pages.append(document.page(index));
    return pages;
}

} // namespace testsupport
