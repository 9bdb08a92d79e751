#include "clsPeak.h"

#include "InputField.h"
#include "basNumbers.h"
#include "basShared.h"
#include "basXML.h"
#include "clsStringBuffer.h"

void clsPeak::Copy(const clsPeak &objPrevPeakData)
{
    PeakTime.Copy(objPrevPeakData.PeakTime);
    SampleDuration = objPrevPeakData.SampleDuration;
}

QString clsPeak::SetTagData() const
{
    clsStringBuffer buffer;
    buffer.append(QStringLiteral("<peak-intvl>"));
    // "peaktm" does not contain "time", so a peak at 00:00:00 is still written.
    buffer.append(SetTagString(QStringLiteral("peaktm"), PeakTime.hh_mm_ss()));
    buffer.append(SetTagSingle(QStringLiteral("duration"), SampleDuration));
    buffer.append(QStringLiteral("</peak-intvl>"));
    return buffer.getString();
}

void clsPeak::GetTagData(QString &strData)
{
    // When the peak came: a time of day.
    TimeField(GetTagValue(QStringLiteral("PEAKTIME"), strData), PeakTime, TimeKind::TimeOfDay);
    // The number the element holds (0 for none; a text that is no number is
    // refused).
    SampleDuration = SingleOf(GetTagNumber(QStringLiteral("DURATION"), strData));
}

void clsPeak::GetData(pugi::xml_node objPeakSampleNode)
{
    // A field given twice would be kept half.
    for (const char *name : {"peaktm", "duration"})
        RefuseRepeatedElement(objPeakSampleNode, name);
    // When the peak came: a time of day.
    TimeField(GetTagString(objPeakSampleNode, QStringLiteral("peaktm")), PeakTime, TimeKind::TimeOfDay);
    SampleDuration = GetTagSingle(objPeakSampleNode, QStringLiteral("duration"));
}
