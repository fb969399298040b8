#include "platform/report/devices/pdf/PdfObjectWriter.h"

#include <QIODevice>
#include <QString>

#include <charconv>
#include <cmath>

namespace report::pdf {

namespace {

// Fast enough for page contents, and the files come out barely larger than at the default.
constexpr int deflateLevel = 3;

QByteArray deflated(const QByteArray &data)
{
    // qCompress puts the plain length before the zlib stream; PDF wants the stream alone.
    QByteArray packed = qCompress(data, deflateLevel);
    return packed.size() >= 4 ? packed.sliced(4) : QByteArray();
}

} // namespace

PdfObjectWriter::PdfObjectWriter(QIODevice &device)
    : m_device(device)
{
    m_offsets.push_back(0); // object 0 is the head of the free list
    // The comment's high bytes tell transfer programs the file is binary.
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

int PdfObjectWriter::reserve()
{
    m_offsets.push_back(0);
    return int(m_offsets.size()) - 1;
}

void PdfObjectWriter::put(const QByteArray &bytes)
{
    if (m_device.write(bytes) != bytes.size())
        m_failed = true;
    m_offset += bytes.size();
}

void PdfObjectWriter::startObject(int id)
{
    Q_ASSERT(id > 0 && id < int(m_offsets.size()) && m_offsets[id] == 0);
    m_offsets[id] = m_offset;
    put(QByteArray::number(id) + " 0 obj\n");
}

void PdfObjectWriter::writeObject(int id, const QByteArray &body)
{
    startObject(id);
    put(body);
    put("\nendobj\n");
}

void PdfObjectWriter::writeStream(int id, const QByteArray &data,
                                  const QByteArray &dictionaryEntries, bool compress)
{
    const QByteArray content = compress ? deflated(data) : data;
    startObject(id);
    QByteArray head = "<< /Length " + QByteArray::number(content.size());
    if (compress)
        head += " /Filter /FlateDecode";
    if (!dictionaryEntries.isEmpty())
        head += ' ' + dictionaryEntries;
    head += " >>\nstream\n";
    put(head);
    put(content);
    put("\nendstream\nendobj\n");
}

bool PdfObjectWriter::finish(int catalogId, int infoId)
{
    const qint64 xrefOffset = m_offset;
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + '\n';
    table += "0000000000 65535 f \n";
    char entry[21];
    for (size_t id = 1; id < m_offsets.size(); ++id) {
        if (m_offsets[id] == 0)
            m_failed = true; // a reserved object was never written: the file would be broken
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                      static_cast<long long>(m_offsets[id]));
        table.append(entry, 20);
    }
    table += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size())) + " /Root "
             + QByteArray::number(catalogId) + " 0 R /Info " + QByteArray::number(infoId)
             + " 0 R >>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    put(table);
    return !m_failed;
}

QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    out += '>';
    return out;
}

void appendNumber(QByteArray &out, double value)
{
    // Thousandths of a point are far below what any printer resolves.
    long long thousandths = std::llround(value * 1000.0);
    if (thousandths < 0) {
        out += '-';
        thousandths = -thousandths;
    }
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, thousandths / 1000);
    Q_UNUSED(error)
    out.append(digits, end - digits);
    int fraction = int(thousandths % 1000);
    if (fraction != 0) {
        char decimals[4] = {'.', char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                            char('0' + fraction % 10)};
        int length = 4;
        while (decimals[length - 1] == '0')
            --length;
        out.append(decimals, length);
    }
}

} // namespace report::pdf
