#include "basXML.h"

#include "AppError.h"
#include "BackgroundRelease.h"
#include "LargeBlocks.h"
#include "RegularFile.h"
#include "TextFile.h"
#include "basNumbers.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <cstdlib>
#include <vector>

// A large document's nodes are gigabytes of the parser's pages, which it never
// frees one by one while the document lives: they are taken from blocks of the
// document's own (in huge pages where the system offers them, see LargeBlocks)
// and go with the document all at once. Only the thread that parses takes from
// it, while it parses.
class DocumentArena {
public:
    DocumentArena() = default;
    DocumentArena(const DocumentArena &) = delete;
    DocumentArena &operator=(const DocumentArena &) = delete;
    ~DocumentArena()
    {
        for (const Block &b : mBlocks)
            FreeLargeBlock(b.data, b.bytes);
    }

    void *allocate(size_t size)
    {
        size = (size + kAlign - 1) / kAlign * kAlign;
        if (size > size_t(mEnd - mNext) && !grow(size))
            return nullptr;
        void *p = mNext;
        mNext += size;
        return p;
    }

private:
    static constexpr size_t kAlign = 16;
    static constexpr size_t kBlockBytes = size_t(64) << 20;
    struct Block {
        void *data;
        size_t bytes;
    };

    bool grow(size_t least)
    {
        const size_t bytes = std::max(kBlockBytes, (least + kBlockBytes - 1) / kBlockBytes * kBlockBytes);
        void *block = TakeLargeBlock(bytes);
        if (!block)
            return false;
        mBlocks.push_back({block, bytes});
        mNext = static_cast<char *>(block);
        mEnd = mNext + bytes;
        return true;
    }

    std::vector<Block> mBlocks;
    char *mNext = nullptr;
    char *mEnd = nullptr;
};

namespace {

// How data files are parsed: as pugixml does by default, but with the text of an
// element that starts with text kept in the element itself rather than in a node
// of its own. A data file is mostly fields holding one number each, so the
// document has about half the nodes: it parses faster, takes a third less memory
// and its records are read faster. The readers below read such an element's
// text where the default parse would have put it.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

// A load its caller may stop: the parser asks for memory a page at a time as it
// goes, and is refused it once the stop is set, which ends the parse at once
// (pugixml offers no other way to break off a parse). Set on the thread that
// parses, for as long as its load runs.
thread_local const std::atomic<bool> *tStopLoad = nullptr;

bool loadStopped()
{
    return tStopLoad && tStopLoad->load(std::memory_order_relaxed);
}

// The functions in force before (the heap's), which the memory of small
// documents still comes from.
pugi::allocation_function gNextAllocate = nullptr;
pugi::deallocation_function gNextDeallocate = nullptr;

// The arena of the document being parsed on this thread (none: the heap).
thread_local DocumentArena *tArena = nullptr;

// Each block the parser gets carries a tag in front, which tells its free where
// it came from. Sixteen bytes keep the heap's alignment.
constexpr size_t kTagBytes = 16;
constexpr std::uint64_t kFromHeap = 0x48454150'424C4F43ULL;
constexpr std::uint64_t kFromArena = 0x4152454E'41424C4BULL;

void *parserAllocate(size_t size)
{
    if (loadStopped())
        return nullptr;
    auto *block = static_cast<char *>(tArena ? tArena->allocate(size + kTagBytes) : gNextAllocate(size + kTagBytes));
    if (!block)
        return nullptr;
    const std::uint64_t tag = tArena ? kFromArena : kFromHeap;
    std::memcpy(block, &tag, sizeof tag);
    return block + kTagBytes;
}

void parserDeallocate(void *p)
{
    if (!p)
        return;
    char *block = static_cast<char *>(p) - kTagBytes;
    std::uint64_t tag = 0;
    std::memcpy(&tag, block, sizeof tag);
    if (tag == kFromArena)
        return;   // goes with its arena
    gNextDeallocate(tag == kFromHeap ? block : p);
}

// Installed before the program starts, on the one thread then running: set later
// from a parse's thread, the parser's functions would change under parses and
// frees on other threads.
const bool kStoppableParserMemory = [] {
    gNextAllocate = pugi::get_memory_allocation_function();
    gNextDeallocate = pugi::get_memory_deallocation_function();
    pugi::set_memory_management_functions(&parserAllocate, &parserDeallocate);
    return true;
}();

// Documents of texts at least this long are parsed into an arena of their own.
constexpr qsizetype kArenaTextBytes = qsizetype(8) << 20;

// While one lives, the parser's pages on this thread come from `arena` (none:
// the heap).
class ArenaScope {
public:
    explicit ArenaScope(DocumentArena *arena) : mPrevious(std::exchange(tArena, arena)) {}
    ~ArenaScope() { tArena = mPrevious; }
    ArenaScope(const ArenaScope &) = delete;
    ArenaScope &operator=(const ArenaScope &) = delete;

private:
    DocumentArena *mPrevious;
};

// ---------------------------------------------------------------------------
// Decoding

bool isUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool isValidUtf8(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    while (p < end) {
        // Data files are almost all ASCII: pass eight such bytes at a time.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else return false;
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if (!isUtf8Continuation(p[i]))
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// Whether a character may follow the "<" that opens an XML text: a declaration
// or processing instruction, a comment or document type, or an element whose
// name starts in ASCII (every element of a data file does).
bool opensMarkup(char32_t c)
{
    return c == '?' || c == '!' || c == '_' || c == ':' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

QString decodeWindows1252(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);   // no codec: the closest reading there is
    return decoder.decode(bytes);
}

// What the user reads when the document does not fit in memory.
QString outOfMemoryText()
{
    return AppError(ErrOutOfMemory).text();
}

// Line, column and character offset of a byte position in UTF-8 text. CR LF, CR
// and LF each end a line, whichever system wrote the text.
void locate(const char *data, qsizetype size, qsizetype byteOffset, XmlParseOutcome &out)
{
    if (byteOffset < 0)
        byteOffset = 0;
    if (byteOffset > size)
        byteOffset = size;
    qint64 chars = 0;
    qint32 line = 1;
    qint32 column = 1;
    for (qsizetype i = 0; i < byteOffset; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (isUtf8Continuation(c))
            continue;
        ++chars;
        if (c == '\n' || (c == '\r' && !(i + 1 < size && data[i + 1] == '\n'))) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    out.offset = chars;
    out.line = line;
    out.column = column;
}

// What stands outside the document's one root element, which the parser
// passes over or keeps beside it, so that no reader would ever see it: a second
// element (two documents joined), or text. The byte offset in the text parsed
// where it begins, and what it is.
struct OutsideRoot {
    qsizetype at;
    const char *what;
};

bool isXmlBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<OutsideRoot> outsideRoot(const pugi::xml_document &dom, const char *data, qsizetype size)
{
    bool root = false;
    for (pugi::xml_node node : dom.children()) {
        const qsizetype at = std::max<qsizetype>(node.offset_debug(), 0);
        if (node.type() == pugi::node_element) {
            // The offset is that of the name, just after its "<".
            if (root)
                return OutsideRoot{std::max<qsizetype>(at - 1, 0), "More than one root element"};
            root = true;
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            return OutsideRoot{at, "Text outside the root element"};
        }
    }
    if (!root)
        return std::nullopt;
    // Text after the root, which the parser drops: back from the end over
    // blanks, comments and processing instructions, the text ends with the
    // root's last ">". A file written on another system may end as its text
    // files do: with line ends, and with the end-of-file characters older
    // programs put there (one, or more where a copy added its own), which are
    // no text either.
    const std::string_view text(data, std::size_t(size));
    std::size_t end = text.size();
    while (true) {
        while (end > 0 && (isXmlBlankByte(text[end - 1]) || text[end - 1] == '\x1a'))
            --end;
        const std::string_view rest = text.substr(0, end);
        std::size_t start = std::string_view::npos;
        if (rest.ends_with("-->"))
            start = rest.rfind("<!--");
        else if (rest.ends_with("?>"))
            start = rest.rfind("<?");
        if (start == std::string_view::npos)
            break;
        end = start;
    }
    if (end == 0 || text[end - 1] == '>')
        return std::nullopt;
    // The text begins after the last ">" before it, blanks aside.
    std::size_t start = text.rfind('>', end - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    while (start < end && (isXmlBlankByte(text[start]) || text[start] == '\x1a'))
        ++start;
    return OutsideRoot{qsizetype(start), "Text after the root element"};
}

// ---------------------------------------------------------------------------
// Reading nodes

// Collects what pugixml serialises.
class StringWriter : public pugi::xml_writer {
public:
    std::string text;
    void write(const void *data, size_t size) override
    {
        text.append(static_cast<const char *>(data), size);
    }
};

// The first element of the subtree of `root` (root included), in document
// order, named `name` and without attributes.
pugi::xml_node findPlainElement(pugi::xml_node root, const char *name)
{
    pugi::xml_node cur = root;
    while (cur) {
        if (cur.type() == pugi::node_element && !cur.first_attribute() && std::strcmp(cur.name(), name) == 0)
            return cur;
        if (pugi::xml_node child = cur.first_child()) {
            cur = child;
            continue;
        }
        while (cur != root && !cur.next_sibling())
            cur = cur.parent();
        if (cur == root)
            break;
        cur = cur.next_sibling();
    }
    return {};
}

bool isText(pugi::xml_node node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Text content as markup writes it: & < > as entities.
void appendEscapedContent(std::string &out, const char *s)
{
    for (; *s; ++s) {
        switch (*s) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *s; break;
        }
    }
}

QString escapedContent(const char *s)
{
    if (!std::strpbrk(s, "&<>"))
        return QString::fromUtf8(s);
    std::string out;
    appendEscapedContent(out, s);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

// The content of a matched element as its markup reads, up to the first end tag
// of its name (which for an element holding only text is its own). A text the
// element starts with is the element's own value (see kParseOptions); what
// follows it are the element's children.
QString elementContent(pugi::xml_node element, const QByteArray &name)
{
    const char *own = element.value();
    pugi::xml_node first = element.first_child();
    if (!first)
        return *own ? escapedContent(own) : QString();   // the usual field: one text
    if (!*own && isText(first) && !first.next_sibling())
        return escapedContent(first.value());

    bool textOnly = true;
    for (pugi::xml_node child = first; child && textOnly; child = child.next_sibling())
        textOnly = isText(child);
    if (textOnly) {
        std::string out;
        appendEscapedContent(out, own);
        for (pugi::xml_node child = first; child; child = child.next_sibling())
            appendEscapedContent(out, child.value());
        return QString::fromUtf8(out.data(), qsizetype(out.size()));
    }

    // The element printed whole (it has no attributes), its start tag dropped: its
    // own text comes out as a text child of it would.
    StringWriter writer;
    element.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    const std::size_t startTag = name.size() + 2;
    writer.text.erase(0, std::min(startTag, writer.text.size()));
    const std::string endTag = "</" + name.toStdString() + ">";
    const std::size_t cut = writer.text.find(endTag);
    if (cut != std::string::npos)
        writer.text.resize(cut);
    return QString::fromUtf8(writer.text.data(), qsizetype(writer.text.size()));
}

// The first attribute `attribute` of an element reached from `node` through the
// child names segments[index..], in document order.
pugi::xml_attribute findAttribute(pugi::xml_node node, const QList<QByteArray> &segments, qsizetype index,
                                  const char *attribute)
{
    if (index == segments.size())
        return node.attribute(attribute);
    const char *segment = segments.at(index).constData();
    for (pugi::xml_node child = node.child(segment); child; child = child.next_sibling(segment)) {
        if (pugi::xml_attribute found = findAttribute(child, segments, index + 1, attribute))
            return found;
    }
    return {};
}

// A number field's text: true with its number, false for a field left blank
// (its default then applies). A text that is no number is some other text,
// never a value of 0: error 13.
bool fieldNumber(const QString &text, double *value)
{
    if (ParseFileNumber(text, value))
        return true;
    if (!text.trimmed().isEmpty())
        throw AppError(ErrTypeMismatch);
    return false;
}

float toSingle(const QString &text)
{
    double value = 0;
    if (!fieldNumber(text, &value))
        return 0.0f;
    // Beyond the largest float (what rounds to it included) is an overflow.
    static const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (std::fabs(value) >= limit)
        throw NumberFaultError(NumberFault::TooLarge);
    if (std::fabs(value) > double(FLT_MAX))
        return value < 0 ? -FLT_MAX : FLT_MAX;
    return float(value);
}

// ---------------------------------------------------------------------------
// Writing

bool omitString(const QString &name, const QString &value)
{
    if (name.contains(QLatin1String("time")))
        return value == QLatin1String("00:00:00");
    return value.isEmpty();
}

QString element(const QString &name, const QString &content)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + content + QLatin1String("</") + name + QLatin1Char('>');
}

QString attribute(const QString &name, const QString &value)
{
    return QLatin1Char(' ') + name + QLatin1String("=\"") + value + QLatin1Char('"');
}

// Characters XML 1.0 forbids even as character references.
bool isForbiddenInXml(char16_t c)
{
    return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0xFFFE || c == 0xFFFF;
}

} // namespace

// ---------------------------------------------------------------------------
// Encodings

std::optional<QStringConverter::Encoding> WideXmlEncoding(QByteArrayView bytes)
{
    const std::optional<QStringConverter::Encoding> guess = QStringConverter::encodingForData(bytes, char16_t('<'));
    if (!guess || *guess == QStringConverter::Utf8)
        return std::nullopt;
    // A byte order mark names the encoding on its own.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked)
        return marked;
    // Seen from the "<" alone: what follows it must open markup in that encoding
    // too. A NUL before an 8-bit "<?xml" reads as "<" and then CJK characters.
    const int unit = (*guess == QStringConverter::Utf32LE || *guess == QStringConverter::Utf32BE) ? 4 : 2;
    if (bytes.size() < 2 * unit)
        return std::nullopt;
    QStringDecoder decoder(*guess);
    const QString start = decoder.decode(bytes.first(2 * unit));
    const QList<uint> characters = start.toUcs4();
    if (characters.size() != 2 || characters.at(0) != '<' || !opensMarkup(characters.at(1)))
        return std::nullopt;
    return guess;
}

QString XmlTextOfHead(QByteArrayView bytes)
{
    if (const std::optional<QStringConverter::Encoding> wide = WideXmlEncoding(bytes)) {
        QStringDecoder decoder(*wide);
        QString text = decoder.decode(bytes);
        if (text.startsWith(QChar(QChar::ByteOrderMark)))
            text.remove(0, 1);
        return text;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return QString::fromLatin1(bytes);
}

TextForm XmlTextForm(QByteArrayView bytes)
{
    TextForm form;
    switch (WideXmlEncoding(bytes).value_or(QStringConverter::Utf8)) {
    case QStringConverter::Utf16LE: form.unitBytes = 2; break;
    case QStringConverter::Utf16BE: form.unitBytes = 2; form.bigEndian = true; break;
    case QStringConverter::Utf32LE: form.unitBytes = 4; break;
    case QStringConverter::Utf32BE: form.unitBytes = 4; form.bigEndian = true; break;
    case QStringConverter::Utf16: form.unitBytes = 2; form.bigEndian = Q_BYTE_ORDER == Q_BIG_ENDIAN; break;
    case QStringConverter::Utf32: form.unitBytes = 4; form.bigEndian = Q_BYTE_ORDER == Q_BIG_ENDIAN; break;
    default: form.utf8 = true; break;
    }
    return form;
}

// ---------------------------------------------------------------------------
// XmlDocument

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument()
{
    // The nodes of a large document go with its arena, at once; a small one's are
    // the heap's few blocks.
    clearDom(0);
    // The text parsed in place is one block of the file's size, given back a
    // stretch at a time before it is freed.
    if (mParsedBytes >= kArenaTextBytes && mBuffer.isDetached())
        GiveBackPages(mBuffer.data(), std::size_t(mBuffer.size()));
    mBuffer = QByteArray();
}

void XmlDocument::fail(pugi::xml_parse_status status, const QString &description)
{
    clearDom(0);
    mBuffer = QByteArray();
    mOutcome = XmlParseOutcome();
    mOutcome.status = status;
    mOutcome.description = description;
}

void XmlDocument::clearDom(qsizetype textBytes)
{
    mDom.reset();
    mArena.reset();
    if (textBytes >= kArenaTextBytes)
        mArena = std::make_unique<DocumentArena>();
}

bool XmlDocument::parseUtf8(const char *data, qsizetype size)
{
    clearDom(size);
    mBuffer = QByteArray();
    mOutcome = XmlParseOutcome();
    mParsedBytes = size;
    const ArenaScope arena(mArena.get());
    const pugi::xml_parse_result result =
        mDom.load_buffer(data, size_t(size), kParseOptions, pugi::encoding_utf8);
    mOutcome.status = result.status;
    if (result) {
        if (const std::optional<OutsideRoot> outside = outsideRoot(mDom, data, size)) {
            // A document holds one root: what stands beside it would be lost.
            clearDom(0);
            mOutcome.status = pugi::status_unrecognized_tag;
            locate(data, size, outside->at, mOutcome);
            mOutcome.description = QStringLiteral("%1 at line %2, column %3")
                                       .arg(QLatin1String(outside->what))
                                       .arg(mOutcome.line)
                                       .arg(mOutcome.column);
            return false;
        }
        mOutcome.ok = true;
        return true;
    }
    // A half-read document is of no use to a reader; leave it empty.
    clearDom(0);
    if (result.status == pugi::status_out_of_memory) {
        // Where the parser stood when memory ran out says nothing about the file.
        mOutcome.description = outOfMemoryText();
        return false;
    }
    locate(data, size, qsizetype(result.offset), mOutcome);
    mOutcome.description = QStringLiteral("%1 at line %2, column %3")
                               .arg(QString::fromUtf8(result.description()))
                               .arg(mOutcome.line)
                               .arg(mOutcome.column);
    return false;
}

bool XmlDocument::loadFile(const QString &path)
{
    return loadFile(path, nullptr);
}

bool XmlDocument::loadFile(const QString &path, const std::atomic<bool> *stop)
{
    Q_UNUSED(kStoppableParserMemory);
    struct StopScope {
        explicit StopScope(const std::atomic<bool> *stop) : previous(std::exchange(tStopLoad, stop)) {}
        ~StopScope() { tStopLoad = previous; }
        const std::atomic<bool> *previous;
    } scope(stop);
    const bool loaded = guarded([&] { return readFile(path); });
    if (!loaded && loadStopped()) {
        fail(pugi::status_out_of_memory, QString());
        mOutcome.stopped = true;
    }
    return loaded;
}

bool XmlDocument::loadData(const QByteArray &bytes)
{
    return guarded([&] { return parseData(bytes); });
}

bool XmlDocument::loadText(const QString &text)
{
    return guarded([&] { return parseText(text); });
}

bool XmlDocument::guarded(const std::function<bool()> &load)
{
    try {
        return load();
    } catch (const std::bad_alloc &) {
        // The text or the copy the parser needs did not fit.
        fail(pugi::status_out_of_memory, outOfMemoryText());
        return false;
    }
}

bool XmlDocument::readFile(const QString &path)
{
    mFileFingerprint = FileFingerprint::Missing();
    QFile file(path);
    if (!file.exists()) {
        fail(pugi::status_file_not_found,
             AppError::standardDescription(ErrFileNotFound) + QStringLiteral(": ") + path);
        return false;
    }
    // Only a regular file: a FIFO or a device would block or never end.
    QString why;
    if (!OpenRegularFile(file, &why)) {
        fail(pugi::status_io_error, QStringLiteral("Cannot read %1: %2").arg(path, why));
        return false;
    }
    // Read whole, into room that grows to the file's size, and checked for a NUL character
    // as it comes: no XML text holds one, and a file that turns to zeros (cut
    // short by a crash and padded by the file system) is refused where they
    // begin, before the rest is read. A stretch at a time, so that a load asked
    // to stop stops here too (a long log's file takes a second to read).
    const TextForm form = XmlTextForm(file.peek(16));
    QByteArray bytes;
    qint64 nulAt = -1;
    switch (ReadTextFile(file, form, bytes, &nulAt, [] { return loadStopped(); })) {
    case TextRead::Whole:
        break;
    case TextRead::Stopped:
        return false;
    case TextRead::Failed:
        fail(pugi::status_io_error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    case TextRead::Nul: {
        // Text that is no UTF-8 is read as Windows-1252, where every byte is a
        // character of its own.
        TextForm counted = form;
        if (form.utf8) {
            const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            counted.utf8 = isValidUtf8(bytes.constData() + bom, bytes.size() - bom);
        }
        const TextPlace place = PlaceInText(bytes, nulAt, counted);
        bytes = QByteArray();
        fail(pugi::status_bad_pcdata,
             QStringLiteral("NUL character at line %1, column %2").arg(place.line).arg(place.column));
        mOutcome.nul = true;
        mOutcome.line = qint32(std::min<qint64>(place.line, std::numeric_limits<qint32>::max()));
        mOutcome.column = qint32(std::min<qint64>(place.column, std::numeric_limits<qint32>::max()));
        return false;
    }
    }
    if (loadStopped())
        return false;
    // Taken before the parse, which writes into the text.
    mFileFingerprint = FileFingerprint::OfBytes(bytes);
    switch (parseUtf8InPlace(bytes)) {
    case InPlace::Parsed:
        return true;
    case InPlace::NotUtf8:
        return parseData(bytes);
    case InPlace::OutOfMemory:
        // Parsing again to say where would only run out of memory again.
        fail(pugi::status_out_of_memory, outOfMemoryText());
        return false;
    case InPlace::Failed:
        break;
    }
    // The parser has written into the text it failed on: read the file again to
    // say where the fault lies.
    if (!file.seek(0)) {
        fail(pugi::status_io_error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    return parseData(file.readAll());
}

XmlDocument::InPlace XmlDocument::parseUtf8InPlace(QByteArray &bytes)
{
    if (WideXmlEncoding(bytes))
        return InPlace::NotUtf8;
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (!isValidUtf8(bytes.constData() + bom, bytes.size() - bom))
        return InPlace::NotUtf8;
    // A large file is parsed where it was read, without a copy for the parser.
    clearDom(bytes.size());
    mOutcome = XmlParseOutcome();
    mBuffer = std::move(bytes);
    mParsedBytes = mBuffer.size();
    const ArenaScope arena(mArena.get());
    const pugi::xml_parse_result result = mDom.load_buffer_inplace(mBuffer.data() + bom, size_t(mBuffer.size() - bom),
                                                                   kParseOptions, pugi::encoding_utf8);
    mOutcome.status = result.status;
    // The parser has written into the text: whatever stands outside the root
    // is found again, and placed, in a copy of the file.
    if (result && !outsideRoot(mDom, mBuffer.constData() + bom, mBuffer.size() - bom)) {
        mOutcome.ok = true;
        return InPlace::Parsed;
    }
    clearDom(0);
    mBuffer = QByteArray();
    return result.status == pugi::status_out_of_memory ? InPlace::OutOfMemory : InPlace::Failed;
}

bool XmlDocument::parseData(const QByteArray &bytes)
{
    // A byte order mark, or leading markup in a wide encoding, names the encoding.
    if (const std::optional<QStringConverter::Encoding> wide = WideXmlEncoding(bytes)) {
        QStringDecoder decoder(*wide);
        return parseText(decoder.decode(bytes));
    }
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const char *data = bytes.constData() + bom;
    const qsizetype size = bytes.size() - bom;
    if (isValidUtf8(data, size))
        return parseUtf8(data, size);
    return parseText(decodeWindows1252(bytes.mid(bom)));
}

bool XmlDocument::parseText(const QString &text)
{
    const QByteArray utf8 = text.startsWith(QChar(QChar::ByteOrderMark)) ? text.mid(1).toUtf8() : text.toUtf8();
    return parseUtf8(utf8.constData(), utf8.size());
}

XmlDocumentPtr LoadXmlDocument(const QString &path)
{
    return LoadXmlDocument(path, nullptr);
}

XmlDocumentPtr LoadXmlDocument(const QString &path, const std::atomic<bool> *stop)
{
    auto doc = std::make_shared<XmlDocument>();
    doc->loadFile(path, stop);
    return doc;
}

XmlDocumentPtr LoadXmlDocumentFromData(const QByteArray &bytes)
{
    auto doc = std::make_shared<XmlDocument>();
    doc->loadData(bytes);
    return doc;
}

XmlDocumentPtr LoadXmlDocumentFromText(const QString &text)
{
    auto doc = std::make_shared<XmlDocument>();
    doc->loadText(text);
    return doc;
}

// ---------------------------------------------------------------------------
// Escaping

QString WithoutCharactersXmlForbids(const QString &text)
{
    const auto forbidden = [](QChar c) { return isForbiddenInXml(c.unicode()); };
    if (std::none_of(text.begin(), text.end(), forbidden))
        return text;
    QString held = text;
    held.removeIf(forbidden);
    return held;
}

QString XmlEscape(const QString &text)
{
    // Most texts need nothing; hand those back without a copy.
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == '&' || c == '\'' || c == '"' || c == '/' || c == '<' || c == '>' || c == '|' || c == '\t' ||
            c == '\r' || c == '\n' || isForbiddenInXml(c))
            break;
    }
    if (i == n)
        return text;

    QString out;
    out.reserve(n + 16);
    out.append(QStringView(text).left(i));
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case '&': out += QLatin1String("&amp;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '/': out += QLatin1String("&#47;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '|': out += QLatin1String("&#124;"); break;
        // Written as they are, a parser turns these into blanks in an attribute
        // value and a CR into an LF in element text, and drops a text made only
        // of them: as references they read back as they were.
        case '\t': out += QLatin1String("&#9;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default:
            if (!isForbiddenInXml(c))
                out += QChar(c);
            break;
        }
    }
    return out;
}

QString XmlUnescape(const QString &text)
{
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return text;

    // One pass from the left gives the same result as replacing each entity in
    // turn with "&amp;" last: no entity's replacement can form part of another.
    struct Entity {
        QLatin1String name;
        QChar value;
    };
    static const Entity entities[] = {
        {QLatin1String("&#39;"), QLatin1Char('\'')}, {QLatin1String("&quot;"), QLatin1Char('"')},
        {QLatin1String("&#47;"), QLatin1Char('/')},  {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},   {QLatin1String("&#124;"), QLatin1Char('|')},
        {QLatin1String("&#9;"), QLatin1Char('\t')},  {QLatin1String("&#10;"), QLatin1Char('\n')},
        {QLatin1String("&#13;"), QLatin1Char('\r')}, {QLatin1String("&amp;"), QLatin1Char('&')},
    };

    const QStringView view(text);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (amp >= 0) {
        out.append(view.mid(from, amp - from));
        from = amp + 1;
        out += QLatin1Char('&');
        for (const Entity &e : entities) {
            if (view.mid(amp).startsWith(e.name)) {
                out[out.size() - 1] = e.value;
                from = amp + e.name.size();
                break;
            }
        }
        amp = text.indexOf(QLatin1Char('&'), from);
    }
    out.append(view.mid(from));
    return out;
}

QString XmlElementText(const QString &escaped)
{
    // A parser keeps no element text made only of blanks, as it keeps none of the
    // blanks between elements: one written as a reference makes the text count.
    if (escaped.isEmpty())
        return escaped;
    for (const QChar c : escaped)
        if (c != QLatin1Char(' '))
            return escaped;
    return QLatin1String("&#32;") + escaped.mid(1);
}

// ---------------------------------------------------------------------------
// Writers

// A text is left out by what the file can hold of it: one made only of
// characters XML cannot carry is written as an empty one would be, so a file
// saved again from the file it was saved to holds the same.
QString SetTagString(const QString &name, const QString &value)
{
    const QString text = XmlEscape(value);
    return omitString(name, text) ? QString() : element(name, XmlElementText(text));
}

QString SetAttrString(const QString &name, const QString &value)
{
    const QString text = XmlEscape(value);
    return omitString(name, text) ? QString() : attribute(name, text);
}

QString SetTagInteger(const QString &name, qint16 value)
{
    return value == 0 ? QString() : element(name, QString::number(value));
}

QString SetTagLong(const QString &name, qint32 value)
{
    return value == 0 ? QString() : element(name, QString::number(value));
}

QString SetTagBoolean(const QString &name, bool value)
{
    return value ? element(name, QStringLiteral("-1")) : QString();
}

QString SetTagSingle(const QString &name, float value)
{
    if (value == 0 || !std::isfinite(value))
        return QString();
    return element(name, NumberText(double(value), 7));
}

QString SetAttrSingle(const QString &name, float value)
{
    if (value == 0 || !std::isfinite(value))
        return QString();
    return attribute(name, NumberText(double(value), 7));
}

QString SetAttrSingleExact(const QString &name, float value)
{
    if (value == 0 || !std::isfinite(value))
        return QString();
    QString text;
    for (int digits = 7; digits <= 9; ++digits) {
        text = NumberText(double(value), digits);
        double read = 0;
        if (ParseFileNumber(text, &read) && float(read) == value)
            break;
    }
    return attribute(name, text);
}

// ---------------------------------------------------------------------------
// Readers

QString GetNodeText(pugi::xml_node node, const QString &name, XmlScope scope)
{
    if (!node || name.isEmpty())
        return QString();
    if (name.startsWith(QLatin1Char('@'))) {
        const QByteArray attr = QStringView(name).mid(1).toUtf8();
        const pugi::xml_attribute found = node.attribute(attr.constData());
        return found ? QString::fromUtf8(found.value()) : QString();
    }
    const QByteArray key = name.toUtf8();
    pugi::xml_node found;
    if (scope == XmlScope::Subtree) {
        found = findPlainElement(node, key.constData());
    } else {
        for (pugi::xml_node child = node.child(key.constData()); child; child = child.next_sibling(key.constData()))
            if (!child.first_attribute()) {
                found = child;
                break;
            }
    }
    return found ? elementContent(found, key) : QString();
}

void RefuseRepeatedElement(pugi::xml_node node, const char *name, bool plainOnly)
{
    bool seen = false;
    for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name)) {
        if (plainOnly && child.first_attribute())
            continue;
        if (seen)
            throw AppError(ErrRepeated);
        seen = true;
    }
}

QString GetTagString(pugi::xml_node node, const QString &name, XmlScope scope)
{
    return XmlUnescape(GetNodeText(node, name, scope));
}

qint16 GetTagInteger(pugi::xml_node node, const QString &name, XmlScope scope)
{
    double value = 0;
    return fieldNumber(GetNodeText(node, name, scope), &value) ? RoundToInt16(value) : qint16(0);
}

qint32 GetTagLong(pugi::xml_node node, const QString &name, XmlScope scope)
{
    double value = 0;
    return fieldNumber(GetNodeText(node, name, scope), &value) ? RoundToInt32(value) : qint32(0);
}

float GetTagSingle(pugi::xml_node node, const QString &name, XmlScope scope)
{
    return toSingle(GetNodeText(node, name, scope));
}

bool GetTagBoolean(pugi::xml_node node, const QString &name, XmlScope scope)
{
    const QString text = GetNodeText(node, name, scope);
    double value = 0;
    if (ParseFileNumber(text, &value))
        return value != 0;
    return text.toUpper() == QLatin1String("TRUE");
}

QString GetAttrString(pugi::xml_node node, const QString &path, const QString &attribute)
{
    if (!node || attribute.isEmpty())
        return QString();
    QList<QByteArray> segments;
    for (QStringView segment : QStringView(path).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(segment.toUtf8());
    const QByteArray attr = attribute.toUtf8();
    const pugi::xml_attribute found = findAttribute(node, segments, 0, attr.constData());
    return found ? QString::fromUtf8(found.value()) : QString();
}

float GetAttrSingle(pugi::xml_node node, const QString &path, const QString &attribute)
{
    return toSingle(GetAttrString(node, path, attribute));
}
