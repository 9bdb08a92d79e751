// A data set's element of the XML data file.

#include "clsInsData.h"

#include "MarkedText.h"
#include "basNumbers.h"
#include "basShownText.h"
#include "basStrings.h"
#include "clsStringBuffer.h"

namespace {

QString quoted(const char *name, const QString &value)
{
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + XmlEscape(value) + QLatin1Char('"');
}

} // namespace

QString clsInsData::SetTagData(bool blnIncludeIntervals)
{
    clsStringBuffer buffer;
    WriteTagData(blnIncludeIntervals, buffer);
    return buffer.getString();
}

void clsInsData::WriteTagData(bool blnIncludeIntervals, clsStringBuffer &buffer)
{
    buffer.append(QStringLiteral("<instrument-data>"));
    buffer.append(QStringLiteral("<instrument-detail") + quoted("name", NameX) + quoted("instrument-name", mStrInsName)
                  + quoted("instrument-serial", InsSerial) + quoted("instrument-type", QString::number(InsType))
                  + SetAttrSingleExact(QStringLiteral("instrument-firmware"), FirmwareVersion) + QStringLiteral("/>"));
    if (LogCount() != 0) {
        // What the reader gives each log before it reads the log's element.
        const LogInstrument instrument{mStrInsName, FirmwareVersion};
        buffer.append(QStringLiteral("<logs>"));
        for (LogCollection *c : {&Locations, &Octaves, &ThirdOctaves})
            for (const auto &entry : *c)
                entry.item->WriteTagData(blnIncludeIntervals, buffer, &instrument);
        buffer.append(QStringLiteral("</logs>"));
    }
    buffer.append(QStringLiteral("</instrument-data>"));
}

bool clsInsData::GetData(pugi::xml_node node, const XmlDocumentPtr &document)
{
    const QString path = QStringLiteral("instrument-detail");
    NameX = GetAttrString(node, path, QStringLiteral("name"));
    setInsName(GetAttrString(node, path, QStringLiteral("instrument-name")));
    InsSerial = GetAttrString(node, path, QStringLiteral("instrument-serial"));
    // A number that cannot be read names the data set and the field.
    const auto named = [this](const char *field, const auto &read) {
        try {
            read();
        } catch (const AppError &e) {
            const QString where = FillMarks(LoadResStringEx(19127), ShownName(NameX), QLatin1String(field));
            throw AppError(e.number(), e.description() + QLatin1Char(' ') + where);
        }
    };
    named("instrument-type", [&] {
        const QString text = GetAttrString(node, path, QStringLiteral("instrument-type"));
        // A text that is no number leaves the type as it is.
        double type = 0;
        if (ParseFileNumber(text, &type))
            InsType = RoundToInt16(type);
    });
    named("instrument-firmware",
          [&] { FirmwareVersion = GetAttrSingle(node, path, QStringLiteral("instrument-firmware")); });

    // One instrument describes the data set: a second description would be lost.
    try {
        RefuseRepeatedElement(node, "instrument-detail", false);
    } catch (const AppError &e) {
        const QString where = FillMarks(LoadResStringEx(19127), ShownName(NameX), QStringLiteral("instrument-detail"));
        throw AppError(e.number(), LoadResStringEx(19121) + QLatin1Char(' ') + where);
    }

    // The logs of every block that holds them, in order.
    qint32 position = 0;
    for (pugi::xml_node logs = node.child("logs"); logs; logs = logs.next_sibling("logs")) {
        for (pugi::xml_node element : logs.children("log")) {
            ++position;
            auto log = newLog();
            if (!log->GetData(element, document)) {
                LastSuccessful = position;
                return false;
            }
            AddLog(log);
        }
    }
    return true;
}
