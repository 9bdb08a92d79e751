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

// Where the first element of an XML text starts: after blanks, the declaration
// and processing instructions, comments and a document type declaration (with
// its internal subset). -1 when the text ends before, or holds something else
// there (text the parser would pass over).
qsizetype firstElementAt(const QString &text)
{
    qsizetype i = 0;
    while (true) {
        while (i < text.size() && isXmlBlank(text.at(i)))
            ++i;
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
            const qsizetype close = text.indexOf(QLatin1Char('>'), i);
            const qsizetype subset = text.indexOf(QLatin1Char('['), i);
            if (subset >= 0 && (close < 0 || subset < close)) {
                const qsizetype subsetEnd = text.indexOf(QLatin1Char(']'), subset);
                end = subsetEnd < 0 ? -1 : text.indexOf(QLatin1Char('>'), subsetEnd);
            } else {
                end = close;
            }
            if (end >= 0)
                end += 1;
        } else {
            return rest.startsWith(u'<') ? i : -1;
        }
        if (end < 0)
            return -1;
        i = end;
    }
}

} // namespace

bool clsFile::MayBeXmlFile(const FileHead &head)
{
    // The root element decides what is a data file (below): the file must reach
    // it within its first bytes, past a declaration, comments and blanks.
    const QString text = XmlTextOfHead(head.bytes);
    const qsizetype start = firstElementAt(text);
    if (start < 0)
        return false;
    for (const QLatin1String root : {QLatin1String("<instruments"), QLatin1String("<instrument-data")}) {
        if (!QStringView(text).mid(start).startsWith(root))
            continue;
        const qsizetype after = start + root.size();
        if (after == text.size())
            return !head.whole;   // the name may go on past the head
        const QChar c = text.at(after);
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
        r.error = document->outcome().description;
        r.stopped = document->outcome().stopped;
        r.outOfMemory = !r.stopped && document->outcome().status == pugi::status_out_of_memory;
        return r;
    }
    return readTrapped(false, [&document](ReaderResult &r) {
        pugi::xml_node root = document->dom().child("instruments");
        if (!root) {
            // A single data set may stand alone; any other document is not a data
            // file (opening it as an empty one would invite saving over it).
            if (!document->dom().child("instrument-data"))
                throw AppError(ErrInvalidMode);
            root = document->dom();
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
