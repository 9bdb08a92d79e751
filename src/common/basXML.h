#pragma once
// XML data files, both directions.
//
// Writing: each object builds its element as text, one small piece of markup
// per field (the writers below), collected in a clsStringBuffer. A field that
// holds its default value is left out, and a missing field reads back as the
// default. Numbers are always written with "." as the decimal point.
//
// Reading: the file is parsed into a DOM (pugixml) and each object reads its
// fields from its own element node. An empty pugi::xml_node stands for an
// absent node; every reader gives its default for it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QtGlobal>

#include "FileFingerprint.h"
#include "TextFile.h"

#include <functional>
#include <atomic>
#include <memory>
#include <optional>
#include <pugixml.hpp>

// ---------------------------------------------------------------------------
// Documents

// What came of parsing a document.
struct XmlParseOutcome {
    bool ok = false;
    pugi::xml_parse_status status = pugi::status_no_document_element;
    // Readable text: empty when ok, else what went wrong and, for a syntax
    // error, where ("... at line 3, column 7").
    QString description;
    // Where a syntax error was found: characters from the start of the decoded
    // text (0-based), line and column (1-based). -1 / 0 / 0 when not applicable.
    qint64 offset = -1;
    qint32 line = 0;
    qint32 column = 0;
    // The load was stopped by its caller before it ended (nothing is wrong with
    // the file).
    bool stopped = false;
    // The file holds a NUL character, which no XML text holds: the read stopped
    // there, before the rest of the file; line and column say where it is.
    bool nul = false;
};

// A parsed document together with the outcome of its load. Held through
// std::shared_ptr, so that whoever keeps nodes of it (a background reader of
// intervals, say) can keep the document alive too.
//
// Bytes that are valid UTF-8 are read as UTF-8 (a byte order mark is skipped);
// a UTF-16 or UTF-32 text is recognised by its byte order mark or its leading
// markup (WideXmlEncoding below); anything else is an older file and read as
// Windows-1252. No DTD is processed and no entity other than the predefined
// ones is expanded. A load that fails leaves the document empty. The text an element starts with is the
// element's own value (pugi::parse_embed_pcdata), not a child node: read it with
// child_value() or text(), which look in both places.
class DocumentArena;

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // Each load replaces the document's content and outcome and returns ok(). A
    // document that does not fit in memory fails with status_out_of_memory and
    // "7: Out of memory".
    bool loadFile(const QString &path);
    // The same, stopped as soon as `stop` is set (it is read while the file is
    // parsed): the load then fails at once, its outcome marked stopped.
    bool loadFile(const QString &path, const std::atomic<bool> *stop);
    bool loadData(const QByteArray &bytes);
    bool loadText(const QString &text);

    bool ok() const { return mOutcome.ok; }
    const XmlParseOutcome &outcome() const { return mOutcome; }
    // The bytes of the file loadFile read whole, as they were read (Missing when
    // it read none).
    const FileFingerprint &fileFingerprint() const { return mFileFingerprint; }

    // The root element; empty when the load failed.
    pugi::xml_node documentElement() const { return mDom.document_element(); }
    pugi::xml_document &dom() { return mDom; }
    const pugi::xml_document &dom() const { return mDom; }

private:
    enum class InPlace { NotUtf8, Parsed, OutOfMemory, Failed };
    // Runs a load; memory running out fails it with "7: Out of memory".
    bool guarded(const std::function<bool()> &load);
    bool readFile(const QString &path);
    bool parseData(const QByteArray &bytes);
    bool parseText(const QString &text);
    bool parseUtf8(const char *data, qsizetype size);
    InPlace parseUtf8InPlace(QByteArray &bytes);
    void fail(pugi::xml_parse_status status, const QString &description);

    // Lets go of the nodes, and makes the document's nodes of a parse of
    // `textBytes` come from an arena of its own when that is long.
    void clearDom(qsizetype textBytes);

    // Declared before the document, which takes its nodes from it (large ones).
    std::unique_ptr<DocumentArena> mArena;
    // Declared before the document: the document's texts may point into it.
    QByteArray mBuffer;
    pugi::xml_document mDom;
    XmlParseOutcome mOutcome;
    qsizetype mParsedBytes = 0;   // the size of the text parsed last
    FileFingerprint mFileFingerprint;
};

using XmlDocumentPtr = std::shared_ptr<XmlDocument>;

// The wide encoding (UTF-16 or UTF-32, either byte order) the first bytes of an
// XML text are in: named by a byte order mark, or seen from a leading "<" in that
// encoding followed by the start of markup ("<?", "<!" or a name in ASCII). Bytes
// that only happen to start with a NUL and "<" (a NUL put before an ordinary
// XML text) are not wide text. Nothing for 8-bit text (UTF-8, with or without
// its mark, or Windows-1252).
std::optional<QStringConverter::Encoding> WideXmlEncoding(QByteArrayView bytes);

// The first bytes of a file as the characters of an XML text, for a look at its
// markup before the file is parsed: decoded as a document of them is (a wide
// encoding as WideXmlEncoding tells), else byte for byte, as the markup of UTF-8
// and of Windows-1252 text is ASCII alike. A byte order mark is left out; a
// character cut by the end of the bytes may read as another.
QString XmlTextOfHead(QByteArrayView bytes);

// How an XML text whose first bytes these are stores its characters (a wide
// encoding as WideXmlEncoding tells, else 8-bit text counted as UTF-8): what a NUL
// character is in it.
TextForm XmlTextForm(QByteArrayView bytes);

// Loads a file. Never throws and never returns null: a missing, unreadable or
// malformed file shows in the document's outcome.
XmlDocumentPtr LoadXmlDocument(const QString &path);
// The same, stopped as soon as `stop` is set (see XmlDocument::loadFile).
XmlDocumentPtr LoadXmlDocument(const QString &path, const std::atomic<bool> *stop);
// The same from bytes in memory (decoded like a file) and from text.
XmlDocumentPtr LoadXmlDocumentFromData(const QByteArray &bytes);
XmlDocumentPtr LoadXmlDocumentFromText(const QString &text);

// ---------------------------------------------------------------------------
// Element text

// Protects a text for element content or an attribute value: & ' " / < > | become
// entities, tab, LF and CR character references (&#9; &#10; &#13;, so that a
// parser gives them back as they were rather than as blanks or LF), and
// characters that XML 1.0 does not allow at all (other controls, U+FFFE, U+FFFF)
// are dropped so that a saved file can always be read again. A text without
// any of these is handed back as it is.
QString XmlEscape(const QString &text);

// A text without the characters XML 1.0 does not allow at all (those XmlEscape
// drops): what a data file can hold of it.
QString WithoutCharactersXmlForbids(const QString &text);

// An escaped text as element content: one made only of blanks has its first
// written as "&#32;", since a parser drops element text of blanks alone; any
// other is handed back as it is.
QString XmlElementText(const QString &escaped);

// Turns the entities and references of XmlEscape back into characters ("&amp;"
// last, so that "&amp;lt;" gives "&lt;").
QString XmlUnescape(const QString &text);

// ---------------------------------------------------------------------------
// Writers: one element ("<name>value</name>") or one attribute
// (" name=\"value\"") as text, or an empty text when the value is the default.

// Left out when the value is empty; but for a name containing "time" (lower
// case), an empty value is written and "00:00:00" is left out.
QString SetTagString(const QString &name, const QString &value);
QString SetAttrString(const QString &name, const QString &value);
// Left out when 0.
QString SetTagInteger(const QString &name, qint16 value);
QString SetTagLong(const QString &name, qint32 value);
// Written as -1 when true, left out when false.
QString SetTagBoolean(const QString &name, bool value);
// Shortest text with at most 7 significant digits, "." as the decimal point,
// exponent form for very small and large magnitudes ("1E-05"). Left out when 0
// (and when not a finite number, which then also reads back as 0).
QString SetTagSingle(const QString &name, float value);
QString SetAttrSingle(const QString &name, float value);
// The same with as many digits (up to 9) as the value needs to read back as the
// same float, for a value a rule compares (an instrument's firmware version
// against 1.05): seven digits could read back a value just above the rule's
// limit as the limit. A value seven digits give back is written as
// SetAttrSingle writes it.
QString SetAttrSingleExact(const QString &name, float value);

// ---------------------------------------------------------------------------
// Readers

// The text of the first element called `name` (exact, case-sensitive) in the
// node's subtree in document order, the node itself included, still escaped as
// in the file's markup ("&amp;", "&lt;", "&gt;"). Only an element without
// attributes counts, as the writers never put attributes on field elements.
// An element that holds elements gives its inner markup up to the first
// "</name>". A name beginning with "@" gives the value of that attribute of the
// node itself. Empty when nothing matches.
// With XmlScope::Children only the node's direct children count: a record's own
// field, not a like-named field of a list nested inside it.
enum class XmlScope { Subtree, Children };
QString GetNodeText(pugi::xml_node node, const QString &name, XmlScope scope = XmlScope::Subtree);

// Raises AppError ErrRepeated when the node holds the element `name` more than
// once among its direct children (with plainOnly, counting only elements without
// attributes, as the readers of fields take those alone): a reader that takes one
// of them would keep half of what the file holds, and a save would drop the rest.
void RefuseRepeatedElement(pugi::xml_node node, const char *name, bool plainOnly = true);

// GetNodeText, unescaped.
QString GetTagString(pugi::xml_node node, const QString &name, XmlScope scope = XmlScope::Subtree);
// A number ("." or the locale's decimal separator) rounded to the nearest
// whole number, halves to even; 0 when the element is missing or blank. A text
// that is no number raises AppError 13; a number outside the type's range,
// infinity or NaN raises AppError 6 saying what it is (NumberFaultError).
qint16 GetTagInteger(pugi::xml_node node, const QString &name, XmlScope scope = XmlScope::Subtree);
qint32 GetTagLong(pugi::xml_node node, const QString &name, XmlScope scope = XmlScope::Subtree);
// A number as a float; 0 when the element is missing or blank; AppError 13 for
// a text that is no number, AppError 6 beyond the range of a float, and for
// infinity or NaN.
float GetTagSingle(pugi::xml_node node, const QString &name, XmlScope scope = XmlScope::Subtree);
// A number: true when not 0. Otherwise true exactly for "true" in any case.
// Infinity or NaN raises AppError 6, as for the other numbers.
bool GetTagBoolean(pugi::xml_node node, const QString &name, XmlScope scope = XmlScope::Subtree);

// The attribute of the element reached by `path` ("a/b": child elements a, then
// b; the first match in document order), or of the node itself when the path is
// empty. The attribute's value as parsed (entities already resolved); empty
// when nothing matches.
QString GetAttrString(pugi::xml_node node, const QString &path, const QString &attribute);
// The same converted like GetTagSingle.
float GetAttrSingle(pugi::xml_node node, const QString &path, const QString &attribute);
