#pragma once

#include "platform/report/pages/Page.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace report {

// The laid-out pages of a document, held so that a report of ten thousand pages costs little
// more than one of ten. Each page is packed into a few bytes per item as it is appended; the
// first pages stay in memory up to a budget, the rest go to a temporary file of the process
// and are read back when asked for. The file is private to the process (mode 0600) and has no
// name in its folder once it is open, so it goes with the store, and with the process however
// that ends.
//
// Reading is safe from several threads at once, as long as nothing is appended meanwhile.
class PageStore
{
public:
    PageStore();
    ~PageStore();
    PageStore(PageStore &&other) noexcept;
    PageStore &operator=(PageStore &&other) noexcept;
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    int pageCount() const { return int(m_entries.size()); }
    // The page as it was appended, every field. Throws ReportError when it cannot be read back.
    Page page(int index) const;
    // Throws ReportError when the temporary file cannot be made or written; the store then
    // holds the pages appended before.
    void appendPage(const Page &page);

    // Bytes of packed pages kept in memory before the rest go to the file; 0 sends every page
    // there. Applies to the pages appended from then on.
    void setMemoryBudget(qint64 bytes) { m_budget = bytes; }
    qint64 memoryBudget() const { return m_budget; }

    // The budget a new store starts with. Returns the one it replaces, for tests to put back.
    static qint64 setDefaultMemoryBudget(qint64 bytes);
    static qint64 defaultMemoryBudget();

private:
    struct Entry
    {
        qint64 offset = 0; // in the file; for a page in memory, its index in m_memory
        qint32 size = 0;
        bool inMemory = false;
    };

    void openFile();
    void closeFile();
    void writeToFile(const QByteArray &bytes);

    std::vector<Entry> m_entries;
    std::vector<QByteArray> m_memory;
    qint64 m_memoryBytes = 0;
    qint64 m_budget;
    int m_file = -1;
    qint64 m_fileSize = 0;
    QString m_fileName;  // for messages only: it leaves its folder as soon as it is open
    QByteArray m_packed; // reused for each page appended
};

} // namespace report
