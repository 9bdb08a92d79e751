// Reading the XML data file.

#include "clsFile.h"

#include "AcquisitionBusy.h"
#include "AppError.h"
#include "FileHead.h"
#include "OffMainThread.h"
#include "basXML.h"

namespace {

bool isXmlBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// What the start of an XML text says of its first element.
struct FirstElement {
    enum Kind {
        Found,          // it starts at `at`
        RunsOn,         // the text ends before it: a longer text may reach it
        LeftToParser,   // a document type the scan cannot follow: the parser says
        None,           // something else stands before it (text the parser would pass over)
    } kind;
    qsizetype at = -1;
};

// Whether the text from `at` on is a proper start of `opener`: the text ends
// within it.
bool endsWithin(QStringView text, qsizetype at, QStringView opener)
{
    const QStringView rest = text.mid(at);
    return rest.size() < opener.size() && opener.startsWith(rest);
}

// The end of a literal, processing instruction or comment inside a document
// type, which starts at `at`: the position after it, -1 when the text ends
// first, -2 for anything else (the parser refuses it).
qsizetype doctypePrimitiveEnd(QStringView text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c == u'"' || c == u'\'') {
        const qsizetype close = text.indexOf(c, at + 1);
        return close < 0 ? -1 : close + 1;
    }
    if (endsWithin(text, at, u"<?") || endsWithin(text, at, u"<!--"))
        return -1;
    if (text.mid(at).startsWith(u"<?")) {
        const qsizetype end = text.indexOf(u"?>", at + 2);
        return end < 0 ? -1 : end + 2;
    }
    if (text.mid(at).startsWith(u"<!--")) {
        const qsizetype end = text.indexOf(u"-->", at + 4);
        return end < 0 ? -1 : end + 3;
    }
    return -2;
}

// The end of a document type declaration that starts at `at` ("<!DOCTYPE"), read
// as the parser reads it: literals, comments and processing instructions are
// passed over whatever they hold (a "]" or a ">" among them), markup
// declarations nest, an ignored section runs to its "]]>", and the declaration
// ends at the first ">" outside them all. The position after it; -1 when the
// text ends first; -2 for what the parser would refuse.
qsizetype doctypeEnd(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    qsizetype s = at + 2;
    qsizetype depth = 0;
    while (s < n) {
        const QChar c = text.at(s);
        if (c == u'<' && s + 1 < n && text.at(s + 1) == u'!' && (s + 2 >= n || text.at(s + 2) != u'-')) {
            if (s + 2 >= n)
                return -1;
            if (text.at(s + 2) == u'[') {
                // An ignored section, which may nest.
                s += 3;
                qsizetype sections = 0;
                while (true) {
                    const qsizetype open = text.indexOf(u"<![", s);
                    const qsizetype close = text.indexOf(u"]]>", s);
                    if (close < 0)
                        return -1;
                    if (open >= 0 && open < close) {
                        ++sections;
                        s = open + 3;
                        continue;
                    }
                    s = close + 3;
                    if (sections-- == 0)
                        break;
                }
            } else {
                s += 2;
                ++depth;
            }
        } else if (c == u'<' || c == u'"' || c == u'\'') {
            s = doctypePrimitiveEnd(text, s);
            if (s < 0)
                return s;
        } else if (c == u'>') {
            if (depth == 0)
                return s + 1;
            --depth;
            ++s;
        } else {
            ++s;
        }
    }
    return -1;
}

// Where the first element of an XML text starts: after blanks, the declaration
// and processing instructions, comments and a document type declaration (with
// its internal subset).
FirstElement firstElementAt(const QString &text)
{
    qsizetype i = 0;
    while (true) {
        while (i < text.size() && isXmlBlank(text.at(i)))
            ++i;
        if (i == text.size())
            return {FirstElement::RunsOn};
        const QStringView rest = QStringView(text).mid(i);
        qsizetype end = -1;
        if (rest.startsWith(u"<?")) {
            end = text.indexOf(QLatin1String("?>"), i + 2);
            if (end >= 0)
                end += 2;
        } else if (rest.startsWith(u"<!--")) {
            end = text.indexOf(QLatin1String("-->"), i + 4);
            if (end >= 0)
                end += 3;
        } else if (rest.startsWith(u"<!DOCTYPE")) {
            end = doctypeEnd(text, i);
            if (end == -2)
                return {FirstElement::LeftToParser};
        } else if (endsWithin(text, i, u"<!DOCTYPE") || endsWithin(text, i, u"<!--")) {
            return {FirstElement::RunsOn};
        } else {
            return rest.startsWith(u'<') ? FirstElement{FirstElement::Found, i} : FirstElement{FirstElement::None};
        }
        if (end < 0)
            return {FirstElement::RunsOn};
        i = end;
    }
}

// Whether an element holds nothing but blanks (comments and processing
// instructions aside, which the parser leaves out).
bool holdsOnlyBlanks(pugi::xml_node element)
{
    const auto blank = [](const char *text) {
        for (; *text; ++text)
            if (!isXmlBlank(QLatin1Char(*text)))
                return false;
        return true;
    };
    if (!blank(element.value()))
        return false;
    for (pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_element)
            return false;
        if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) && !blank(child.value()))
            return false;
    }
    return true;
}

} // namespace

bool clsFile::MayBeXmlFile(const FileHead &head)
{
    // The root element decides what is a data file (below): past a declaration,
    // comments, a document type and blanks. A head that ends before the root is
    // reached says nothing when the file goes on: a comment may run past it.
    const QString text = XmlTextOfHead(head.bytes);
    const FirstElement first = firstElementAt(text);
    switch (first.kind) {
    case FirstElement::RunsOn: return !head.whole;
    case FirstElement::LeftToParser: return true;
    case FirstElement::None: return false;
    case FirstElement::Found: break;
    }
    const QStringView rest = QStringView(text).mid(first.at);
    for (const QStringView root : {QStringView(u"<instruments"), QStringView(u"<instrument-data")}) {
        if (root.startsWith(rest))
            return !head.whole;   // the name may go on past the head
        if (!rest.startsWith(root))
            continue;
        const QChar c = rest.at(root.size());
        if (isXmlBlank(c) || c == u'>' || c == u'/')
            return true;
    }
    return false;
}

clsFile::ReaderResult clsFile::OpenXmlFile()
{
    // A long log's file takes seconds to parse: the window keeps painting meanwhile.
    // Quitting meanwhile stops the parse.
    const QString path = FileName;
    const XmlDocumentPtr document = RunOffMainThread(
        std::function<XmlDocumentPtr()>([&path] { return LoadXmlDocument(path, &FileOpenStop()); }));
    if (!document->ok()) {
        ReaderResult r;
        const XmlParseOutcome &outcome = document->outcome();
        r.error = outcome.nul ? NulReachedText(outcome.line, outcome.column) : outcome.description;
        r.damaged = outcome.nul;
        r.stopped = outcome.stopped;
        r.outOfMemory = !r.stopped && document->outcome().status == pugi::status_out_of_memory;
        return r;
    }
    return readTrapped(false, [&document](ReaderResult &r) {
        r.read = document->fileFingerprint();
        pugi::xml_node root = document->dom().child("instruments");
        if (!root) {
            // A single data set may stand alone; any other document is not a data
            // file (opening it as an empty one would invite saving over it).
            if (!document->dom().child("instrument-data"))
                throw AppError(ErrInvalidMode);
            root = document->dom();
        } else if (!root.child("instrument-data") && !holdsOnlyBlanks(root)) {
            // A file without data sets holds nothing else: one whose root holds
            // other elements or text is another document.
            throw AppError(ErrInvalidMode);
        }
        for (pugi::xml_node element : root.children("instrument-data")) {
            auto dataSet = std::make_shared<clsInsData>();
            dataSet->GetData(element, document);
            if (dataSet->LogCount() > 0)
                r.dataSets.push_back(dataSet);
        }
        return true;
    });
}
