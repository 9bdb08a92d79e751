// Reading old project files (read only; saving writes the XML data file).

#include "clsFile.h"

#include "AppError.h"
#include "basOldFormats.h"
#include "basShared.h"

#include <new>

clsFile::ReaderResult clsFile::OpenProjectFileOld()
{
    ReaderResult r;
    QByteArray bytes;
    if (!ReadWholeFile(FileName, bytes)) {
        r.error = UnableToOpenText(FileName);
        return r;
    }
    if (bytes.isEmpty())
        return r;
    // Old files may end with an end-of-file character; everything else is content.
    if (bytes.endsWith('\x1a'))
        bytes.chop(1);
    QString text = DecodeWindows1252(bytes);
    // An XML data file under this extension is not a project file: leave it to the
    // XML reader rather than open it empty (and invite saving over it).
    const QString start = text.left(256).trimmed();
    if (start.startsWith(QStringLiteral("<?xml")) || start.startsWith(QStringLiteral("<instruments"))
        || start.startsWith(QStringLiteral("\u00ef\u00bb\u00bf<"))) {
        r.error = ReaderErrorText(AppError(ErrInvalidMode));
        return r;
    }

    try {
        while (true) {
            QString block = GetTagValue(QStringLiteral("INSDATA"), text, false, true);
            if (block.isEmpty())
                break;
            auto dataSet = std::make_shared<clsInsData>();
            dataSet->GetTagData(block);
            if (dataSet->LogCount() > 0)
                r.dataSets.push_back(dataSet);
        }
    } catch (const AppError &e) {
        r.dataSets.clear();
        r.error = ReaderErrorText(e);
        return r;
    } catch (const std::bad_alloc &) {
        r.dataSets.clear();
        r.error = OutOfMemoryText();
        return r;
    }
    r.ok = true;
    r.oldStyle = false;
    return r;
}
