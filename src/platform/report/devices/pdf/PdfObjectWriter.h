#pragma once

#include <QByteArray>

#include <vector>

class QIODevice;

namespace report::pdf {

// The file structure of a PDF: numbered objects written one after another, the cross-reference
// table that finds them and the trailer. Objects may be written in any order once their number
// is reserved, so pages can go out as they are made and the fonts they use at the end.
class PdfObjectWriter
{
public:
    explicit PdfObjectWriter(QIODevice &device);

    // A number for an object written later.
    int reserve();

    // Writes object `id` with the dictionary, array or other direct value in `body`.
    void writeObject(int id, const QByteArray &body);
    // Writes object `id` as a stream: `dictionaryEntries` are the entries besides /Length and
    // /Filter. Data are deflated unless `compress` is false.
    void writeStream(int id, const QByteArray &data, const QByteArray &dictionaryEntries = {},
                     bool compress = true);

    // Writes the cross-reference table and trailer. False when any write failed.
    bool finish(int catalogId, int infoId);

    bool failed() const { return m_failed; }

private:
    void put(const QByteArray &bytes);
    void startObject(int id);

    QIODevice &m_device;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets; // by object number; 0 = not written
    bool m_failed = false;
};

// A PDF text string for metadata: UTF-16 with its byte-order mark, as hex.
QByteArray textString(const QString &text);

// A number the way content streams want it: at most three decimals, no exponent, no trailing
// zeros.
void appendNumber(QByteArray &out, double value);

} // namespace report::pdf
