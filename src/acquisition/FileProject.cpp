// Reading old project files (read only; saving writes the XML data file).

#include "clsFile.h"

#include "AppError.h"
#include "FileHead.h"
#include "MarkedText.h"
#include "basOldFormats.h"
#include "basShared.h"
#include "basShownText.h"
#include "basStrings.h"

#include <algorithm>

namespace {

// An XML data file under a project file's extension: the XML reader's, not this one's.
bool startsAsXmlDataFile(const QString &text)
{
    const QString start = text.left(256).trimmed();
    return start.startsWith(QStringLiteral("<?xml")) || start.startsWith(QStringLiteral("<instruments"));
}

// Whether old-format text holds nothing but blanks (and the end-of-file
// character older files may end with).
bool onlyBlanks(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\x1a')
            return false;
    return true;
}

const QLatin1String kDataSetStart("<INSDATA>");

// The line on which a text ends: its last line that holds more than blanks (CR
// LF, CR and LF each end a line).
qint32 LineOfEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    qint32 line = 1;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < end && text.at(i + 1) == QLatin1Char('\n'))))
            ++line;
    }
    return line;
}

// Whether a text ends, blanks aside, with the beginning of a data set's start
// tag and not all of it.
bool EndsInsideStartTag(QStringView text)
{
    text = text.trimmed();
    for (qsizetype n = kDataSetStart.size() - 1; n >= 1; --n)
        if (text.endsWith(kDataSetStart.first(n)))
            return true;
    return false;
}


// "62: Input past end of file" for a data set the file ends inside, naming it
// when its name came whole, and the line the file ends on.
AppError CutDataSetError(QString block, qint32 line)
{
    const qsizetype firstLog = block.indexOf(QStringLiteral("<LOG>"));
    QString head = firstLog < 0 ? block : block.left(firstLog);
    const QString name = GetTagValue(QStringLiteral("NAME"), head);
    const AppError cut = InputPastEndError();
    if (name.isEmpty())
        return LineValueError(cut, QString(), line);
    const QString where = FillMarks(LoadResStringEx(19127), ShownName(name),
                                    ReplaceIfPresent(LoadResStringEx(19070), QStringLiteral("^"), QString::number(line)));
    return AppError(cut.number(), cut.description() + QLatin1Char(' ') + where);
}

} // namespace

bool clsFile::MayBeProjectFileOld(const FileHead &head)
{
    QByteArrayView bytes = head.bytes;
    if (StartsWithUtf8Mark(bytes))
        bytes = bytes.sliced(3);
    if (startsAsXmlDataFile(DecodeWindows1252(bytes.first(std::min<qsizetype>(bytes.size(), 256)).toByteArray())))
        return false;
    // Text before the first data set is passed over, but it is a line or two,
    // never the length of the head. A file without any data set is a project
    // file only when it holds nothing else either: it opens empty; or when it
    // ends inside the start tag of its first data set: it is cut short.
    return bytes.contains("<INSDATA>")
        || (head.whole && (onlyBlanks(bytes) || EndsInsideStartTag(DecodeOldFormatText(bytes))));
}

clsFile::ReaderResult clsFile::OpenProjectFileOld()
{
    return readTrapped(false, [this](ReaderResult &r) {
        QByteArray bytes;
        if (!readFileBytes(r, bytes) || bytes.isEmpty())
            return false;
        // Old files may end with an end-of-file character; everything else is content.
        if (bytes.endsWith('\x1a'))
            bytes.chop(1);
        QString text = DecodeOldFormatText(bytes);
        if (StartsWithUtf8Mark(bytes))
            bytes.remove(0, 3);
        // An XML data file under this extension is not a project file: leave it to the
        // XML reader rather than open it empty (and invite saving over it).
        if (startsAsXmlDataFile(text))
            throw AppError(ErrInvalidMode);
        // The line the file ends on, counted before the data sets read whole
        // (and their line ends) are taken out of the text.
        const qint32 lastLine = LineOfEnd(text);
        // A project file holds a data set, or nothing at all: a text without any
        // (a note, a table, another program's file under this extension) opened
        // as an empty data file would invite saving over it. A data set begun is
        // one, ended or not (see below), and so is a file that ends inside the
        // start tag of its first: each is a file cut short (said below).
        if (!text.contains(kDataSetStart) && !onlyBlanks(bytes) && !EndsInsideStartTag(text))
            throw AppError(ErrInvalidMode);
        bytes = QByteArray();
        // Every data set the file holds whole, an empty one among them too.
        for (QString &block : TakeTagValues(QStringLiteral("INSDATA"), text)) {
            auto dataSet = std::make_shared<clsInsData>();
            dataSet->GetTagData(block);
            if (dataSet->LogCount() > 0)
                r.dataSets.push_back(dataSet);
        }
        // A data set begun and not ended is the end of a file cut short: the
        // file is refused, naming its data set and the line it ends on, rather
        // than opened without it. So is a file that ends inside the start tag
        // of a data set ("<INSDA").
        const qsizetype unended = text.indexOf(kDataSetStart);
        if (unended >= 0)
            throw CutDataSetError(text.mid(unended + kDataSetStart.size()), lastLine);
        if (EndsInsideStartTag(text))
            throw LineValueError(InputPastEndError(), QString(), lastLine);
        return true;
    });
}
