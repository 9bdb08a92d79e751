// Reading the XML data file.

#include "clsFile.h"

#include "AcquisitionBusy.h"
#include "AppError.h"
#include "OffMainThread.h"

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
