/*
 * Packs each laid-out page into a compact byte form and keeps the packed pages in memory until one
 * no longer fits the budget, then in an unlinked temporary file. appendPage runs packPage into a
 * reused buffer and records an Entry with the page's size and where its bytes lie. page() fetches
 * those bytes, either from m_memory or with pread, and hands them to unpackPage, which rebuilds
 * the page and turns any inconsistency into a ReportError. Packer and Unpacker are the two sides
 * of one format, so any change to the order or width of a field must be made in packPage and
 * unpackPage together.
 */
#include "platform/report/pages/PageStore.h"

#include "platform/io/WriteFailure.h"
#include "platform/report/model/ReportError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace report {

namespace {

// A few megabytes keep the pages of an ordinary report (a few hundred) off the disk.
constexpr qint64 initialDefaultBudget = 4 * 1024 * 1024;
// Process-wide and atomic so tests can swap it while stores are built; each store copies it once,
// in its constructor.
std::atomic<qint64> defaultBudget{initialDefaultBudget};

// A packed item starts with a byte of these: its kind, and which of the fields that are
// mostly left at zero it carries.
enum ItemBits : quint8 {
    // The kind takes the two low bits, so at most four kinds fit; the static_assert below holds
    // the enum to that.
    KindMask = 0x03,
    HasAlignment = 0x04,
    HasIndex = 0x08,
    HasColour = 0x10,
    HasPenColour = 0x20,
    HasPenWidth = 0x40,
    HasDrop = 0x80,
};

// Then a byte with two bits for each of the box's x, y, width and height. Items in a row share
// their top and height, items in a column their left and width; layout positions are often
// exact in single precision. Every value still reads back bit for bit.
enum Coordinate : quint8 { SameAsBefore = 0, Zero = 1, Single = 2, Double = 3 };

// The text's length goes with its form in the low bits.
enum TextForm : quint8 { NoText = 0, Latin1Text = 1, Utf16Text = 2 };

static_assert(int(PageItem::Kind::Image) <= KindMask);

// Compares representations rather than values, so -0.0 differs from 0.0 and a NaN equals itself;
// this is what lets every coordinate read back bit for bit.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Writes without bounds checks: packPage must size the buffer for the worst case before any call.
class Packer
{
public:
    explicit Packer(char *at)
        : m_at(at)
    {}

    char *end() const { return m_at; }

    void byte(quint8 value) { *m_at++ = char(value); }
    // Little-endian base-128: seven bits per byte, high bit set on all but the last. For example,
    // 300 becomes 0xAC 0x02.
    void varint(quint64 value)
    {
        while (value >= 0x80) {
            *m_at++ = char(quint8(value) | 0x80);
            value >>= 7;
        }
        *m_at++ = char(value);
    }
    // Copies the value's bytes in host order, unaligned; Unpacker::raw reads them back the same
    // way.
    template<typename T>
    void raw(const T &value)
    {
        std::memcpy(m_at, &value, sizeof value);
        m_at += sizeof value;
    }
    void bytes(const void *data, size_t size)
    {
        std::memcpy(m_at, data, size);
        m_at += size;
    }

private:
    char *m_at;
};

// Reads what Packer wrote; anything that runs past the end of the page is a damaged file.
class Unpacker
{
public:
    // Thrown for any inconsistency; PageStore::page turns it into a ReportError naming the page.
    struct Damaged
    {};

    Unpacker(const char *begin, const char *end)
        : m_at(begin)
        , m_end(end)
    {}

    bool atEnd() const { return m_at == m_end; }

    quint8 byte()
    {
        need(1);
        return quint8(*m_at++);
    }
    // Accepts at most ten bytes, the most a 64-bit value needs; an eleventh continuation byte is
    // treated as damage.
    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 next = byte();
            value |= quint64(next & 0x7f) << shift;
            if (!(next & 0x80))
                return value;
        }
        throw Damaged();
    }
    template<typename T>
    T raw()
    {
        T value;
        need(sizeof value);
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    // Returns a pointer into the page's bytes, valid only as long as those bytes live.
    const char *take(quint64 size)
    {
        need(size);
        const char *start = m_at;
        m_at += size;
        return start;
    }

private:
    // Compares against the bytes left rather than adding to m_at, so a huge size cannot wrap the
    // pointer.
    void need(quint64 size) const
    {
        if (size > quint64(m_end - m_at))
            throw Damaged();
    }

    const char *m_at;
    const char *m_end;
};

// The most an item takes packed, texts apart.
constexpr qsizetype maxItemBytes = 2 + 10 + 1 + 4 * 8 + 4 + 4 + 4 + 4 + 10;

bool isLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

// Packs the page number, the item count, then each item: kind bits, coordinate forms, the optional
// fields flagged in the kind bits, and the text.
void packPage(const Page &page, QByteArray &out)
{
    // Twenty bytes cover the two leading varints; each text is counted at two bytes per character,
    // its UTF-16 worst case.
    qsizetype worst = 20;
    for (const PageItem &item : page.items)
        worst += maxItemBytes + item.text.size() * 2;
    out.resize(worst);
    Packer packer(out.data());
    packer.varint(quint32(page.number));
    packer.varint(quint64(page.items.size()));
    // Starts at zero, as the unpacker's box does; a first item's zero coordinates therefore come
    // out as SameAsBefore.
    std::array<double, 4> before{};
    for (const PageItem &item : page.items) {
        quint8 bits = quint8(item.kind) & KindMask;
        if (item.alignment != 0)
            bits |= HasAlignment;
        if (item.index != 0)
            bits |= HasIndex;
        if (item.colour != 0)
            bits |= HasColour;
        if (item.penColour != 0)
            bits |= HasPenColour;
        // The float field is widened, so only an exact zero (not -0.0) leaves the field out.
        if (!sameBits(item.penWidth, 0.0f))
            bits |= HasPenWidth;
        if (!sameBits(item.dropMm, 0.0f))
            bits |= HasDrop;
        const std::array<double, 4> box{item.rect.x(), item.rect.y(), item.rect.width(),
                                        item.rect.height()};
        quint8 forms = 0;
        // A row item with the previous item's top and height and single-precision x and width gets
        // forms 0x22: form 2 at bits 0–1 and at bits 4–5. A value such as 12.5 is exact as a float
        // and takes four bytes; 0.1 is not and takes eight.
        for (int i = 0; i < 4; ++i) {
            Coordinate form = Double;
            if (sameBits(box[i], before[i]))
                form = SameAsBefore;
            else if (sameBits(box[i], 0.0))
                form = Zero;
            else if (sameBits(double(float(box[i])), box[i]))
                form = Single;
            forms |= quint8(form << (2 * i));
        }
        packer.byte(bits);
        packer.byte(forms);
        if (bits & HasAlignment)
            packer.byte(item.alignment);
        if (bits & HasIndex)
            packer.varint(quint32(item.index));
        for (int i = 0; i < 4; ++i) {
            switch (Coordinate((forms >> (2 * i)) & 3)) {
            case SameAsBefore:
            case Zero:
                break;
            case Single:
                packer.raw(float(box[i]));
                break;
            case Double:
                packer.raw(box[i]);
                break;
            }
        }
        // Every form is judged against the previous item's box, whatever form that item used; the
        // unpacker follows the same chain.
        before = box;
        if (bits & HasColour)
            packer.raw(quint32(item.colour));
        if (bits & HasPenColour)
            packer.raw(quint32(item.penColour));
        if (bits & HasPenWidth)
            packer.raw(item.penWidth);
        if (bits & HasDrop)
            packer.raw(item.dropMm);
        // A null text and an empty one pack differently: null as NoText, empty as a Latin-1 text
        // of length zero.
        if (item.text.isNull()) {
            packer.varint(NoText);
        } else if (isLatin1(item.text)) {
            // For example, "abc" is written as (3 << 2) | 1 = 13, then three bytes.
            packer.varint((quint64(item.text.size()) << 2) | Latin1Text);
            for (const QChar c : item.text)
                packer.byte(quint8(c.unicode()));
        } else {
            packer.varint((quint64(item.text.size()) << 2) | Utf16Text);
            packer.bytes(item.text.constData(), size_t(item.text.size()) * sizeof(QChar));
        }
    }
    // Shrinks the worst-case buffer to the bytes written; its capacity stays for the next page.
    out.truncate(packer.end() - out.constData());
}

// Inverts packPage field by field and rejects an unknown kind or text form, a length past the end,
// and any trailing bytes.
Page unpackPage(const char *begin, const char *end)
{
    Unpacker in(begin, end);
    Page page;
    page.number = int(quint32(in.varint()));
    const quint64 count = in.varint();
    // Each item takes two bytes at least.
    if (count > quint64(end - begin) / 2)
        throw Unpacker::Damaged();
    // Thanks to the check above, a damaged count cannot make this allocate more items than the
    // page has bytes for.
    page.items.resize(qsizetype(count));
    // Carries over between items, so SameAsBefore keeps the previous item's coordinate.
    std::array<double, 4> box{};
    for (PageItem &item : page.items) {
        const quint8 bits = in.byte();
        const quint8 forms = in.byte();
        if ((bits & KindMask) > quint8(PageItem::Kind::Image))
            throw Unpacker::Damaged();
        item.kind = PageItem::Kind(bits & KindMask);
        if (bits & HasAlignment)
            item.alignment = in.byte();
        if (bits & HasIndex)
            item.index = int(quint32(in.varint()));
        for (int i = 0; i < 4; ++i) {
            switch (Coordinate((forms >> (2 * i)) & 3)) {
            case SameAsBefore:
                break;
            case Zero:
                box[i] = 0.0;
                break;
            case Single:
                box[i] = in.raw<float>();
                break;
            case Double:
                box[i] = in.raw<double>();
                break;
            }
        }
        item.rect = QRectF(box[0], box[1], box[2], box[3]);
        if (bits & HasColour)
            item.colour = in.raw<quint32>();
        if (bits & HasPenColour)
            item.penColour = in.raw<quint32>();
        if (bits & HasPenWidth)
            item.penWidth = in.raw<float>();
        if (bits & HasDrop)
            item.dropMm = in.raw<float>();
        const quint64 text = in.varint();
        const quint64 length = text >> 2;
        switch (TextForm(text & 3)) {
        case NoText:
            if (length != 0)
                throw Unpacker::Damaged();
            break;
        case Latin1Text:
            // An empty text must read back empty, not null.
            item.text = length == 0 ? QString(QLatin1StringView(""))
                                    : QString::fromLatin1(in.take(length), qsizetype(length));
            break;
        case Utf16Text: {
            // Bounds the length before it is doubled, so the multiplication cannot overflow past
            // the take() check.
            if (length > quint64(end - begin))
                throw Unpacker::Damaged();
            const char *chars = in.take(length * sizeof(QChar));
            item.text = QString(qsizetype(length), Qt::Uninitialized);
            std::memcpy(item.text.data(), chars, length * sizeof(QChar));
            break;
        }
        // Form 3 is never written.
        default:
            throw Unpacker::Damaged();
        }
    }
    if (!in.atEnd())
        throw Unpacker::Damaged();
    return page;
}

// Messages are looked up under the store's own context, whatever namespace the caller uses.
QString tr(const char *text)
{
    return QCoreApplication::translate("report::PageStore", text);
}

QString readFailureMessage(const QString &path, const QString &why)
{
    return tr("Não foi possível ler as páginas do relatório do arquivo temporário \"%1\".")
               .arg(QDir::toNativeSeparators(path))
           + QLatin1Char('\n') + why;
}

} // namespace

// Takes the default as it stands now; later changes to the default leave this store as it is.
PageStore::PageStore()
    : m_budget(defaultBudget.load())
{}

PageStore::~PageStore()
{
    closeFile();
}

// Takes over the descriptor and leaves -1 behind, so the moved-from store's destructor closes
// nothing. Its vectors are cleared so it reads as empty.
PageStore::PageStore(PageStore &&other) noexcept
    : m_entries(std::move(other.m_entries))
    , m_memory(std::move(other.m_memory))
    , m_memoryBytes(std::exchange(other.m_memoryBytes, 0))
    , m_budget(other.m_budget)
    , m_file(std::exchange(other.m_file, -1))
    , m_fileSize(std::exchange(other.m_fileSize, 0))
    , m_fileName(std::move(other.m_fileName))
{
    other.m_entries.clear();
    other.m_memory.clear();
}

PageStore &PageStore::operator=(PageStore &&other) noexcept
{
    if (this != &other) {
        // Closes this store's own file first, or its descriptor would be lost.
        closeFile();
        m_entries = std::exchange(other.m_entries, {});
        m_memory = std::exchange(other.m_memory, {});
        m_memoryBytes = std::exchange(other.m_memoryBytes, 0);
        m_budget = other.m_budget;
        m_file = std::exchange(other.m_file, -1);
        m_fileSize = std::exchange(other.m_fileSize, 0);
        m_fileName = std::exchange(other.m_fileName, {});
    }
    return *this;
}

// Returns the previous value in the same atomic step.
qint64 PageStore::setDefaultMemoryBudget(qint64 bytes)
{
    return defaultBudget.exchange(bytes);
}

qint64 PageStore::defaultMemoryBudget()
{
    return defaultBudget.load();
}

// If opening or writing the file throws, no entry is pushed, so pageCount() and the earlier pages
// stay as they were.
void PageStore::appendPage(const Page &page)
{
    packPage(page, m_packed);
    Entry entry;
    // A packed page is kept within qint32; Entry::size holds no more.
    entry.size = qint32(m_packed.size());
    // Pages stay in memory until the first one that does not fit; all after it go to the file,
    // so that the ones in memory are always the first.
    if (m_file < 0 && m_memoryBytes + m_packed.size() <= m_budget) {
        entry.inMemory = true;
        entry.offset = qint64(m_memory.size());
        m_memory.emplace_back(m_packed.constData(), m_packed.size());
        m_memoryBytes += m_packed.size();
    } else {
        // The file opens at the first page that misses the budget; with a budget of 0, the first
        // page already goes to the file.
        if (m_file < 0)
            openFile();
        // m_fileSize moves only after a complete write, so a failed write leaves the next page to
        // overwrite the same spot.
        entry.offset = m_fileSize;
        writeToFile(m_packed);
    }
    m_entries.push_back(entry);
}

Page PageStore::page(int index) const
{
    // at() throws std::out_of_range for an index outside 0..pageCount()-1.
    const Entry &entry = m_entries.at(index);
    try {
        if (entry.inMemory) {
            const QByteArray &packed = m_memory.at(size_t(entry.offset));
            return unpackPage(packed.constData(), packed.constData() + packed.size());
        }
        // pread takes its own offset and moves no shared file position, which is why several
        // threads can read at once.
        QByteArray packed(entry.size, Qt::Uninitialized);
        qint64 done = 0;
        while (done < entry.size) {
            // Loops because pread may return fewer bytes than asked for.
            const ssize_t read = ::pread(m_file, packed.data() + done, size_t(entry.size - done),
                                         off_t(entry.offset + done));
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
                throw ReportError(readFailureMessage(m_fileName, qt_error_string(errno)));
            // The file ended before the recorded size, which is reported as damage.
            if (read == 0)
                throw Unpacker::Damaged();
            done += read;
        }
        return unpackPage(packed.constData(), packed.constData() + packed.size());
    } catch (const Unpacker::Damaged &) {
        throw ReportError(
            readFailureMessage(m_fileName,
                               tr("A página %1 não está como foi gravada.").arg(index + 1)));
    }
}

// Creates the spill file in the temporary folder with mkostemp, which fills in the X's and opens
// the file exclusively with mode 0600.
void PageStore::openFile()
{
    QString folder = QDir::tempPath();
    // Qt answers nothing for a TMPDIR that names no folder; the file would then be made in the
    // working folder. It is made where TMPDIR says, and fails there.
    if (folder.isEmpty()) {
        const QString named = qEnvironmentVariable("TMPDIR");
        folder = QDir::cleanPath(named.isEmpty() ? QStringLiteral("/tmp") : named);
    }
    const QString pattern = QDir(folder).filePath(QStringLiteral("pcp050-paginas-XXXXXX"));
    QByteArray name = QFile::encodeName(pattern);
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    const int file = ::mkostemp(name.data(), O_CLOEXEC);
    if (file < 0)
        throw ReportError(io::writeFailureMessage(pattern, qt_error_string(errno)));
    // Out of its folder at once: nobody else finds it, and nothing is left behind however the
    // process ends.
    ::unlink(name.constData());
    m_file = file;
    m_fileSize = 0;
    // The name with the X's filled in, kept only for messages.
    m_fileName = QFile::decodeName(name);
}

// Also resets the size, so a store reused after a move starts a fresh file.
void PageStore::closeFile()
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_fileSize = 0;
}

// Appends at m_fileSize with pwrite, retrying short and interrupted writes.
void PageStore::writeToFile(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    qint64 at = m_fileSize;
    while (left > 0) {
        const ssize_t written = ::pwrite(m_file, data, size_t(left), off_t(at));
        if (written < 0 && errno == EINTR)
            continue;
        // A file that takes nothing more is as full as one that says so.
        if (written <= 0) {
            // A zero-byte write sets no errno, so ENOSPC stands in as its reason.
            const int error = written < 0 ? errno : ENOSPC;
            throw ReportError(io::writeFailureMessage(m_fileName, qt_error_string(error)));
        }
        data += written;
        left -= written;
        at += written;
    }
    m_fileSize = at;
}

} // namespace report
