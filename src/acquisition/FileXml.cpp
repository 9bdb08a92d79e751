// Reading the XML data file.

#include "clsFile.h"

#include "AppError.h"
#include "basOldFormats.h"

#include <new>

clsFile::ReaderResult clsFile::OpenXmlFile()
{
    ReaderResult r;
    const XmlDocumentPtr document = LoadXmlDocument(FileName);
    if (!document->ok()) {
        r.error = document->outcome().description;
        return r;
    }
    try {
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
