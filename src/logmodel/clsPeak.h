#pragma once
// One peak event reported by an instrument beside its logged intervals: when the
// peak occurred and how long it lasted. A log keeps its peaks in the order read.

#include "clsTime.h"

#include <QString>
#include <pugixml.hpp>

class clsPeak {
public:
    // Time of day of the peak.
    clsTime PeakTime;
    // Duration of the peak sample, in the unit the instrument reports.
    float SampleDuration = 0;

    // Takes the other sample's time and duration; the time stays this sample's own.
    void Copy(const clsPeak &objPrevPeakData);

    // The sample as its data-file element:
    // <peak-intvl><peaktm>hh:mm:ss</peaktm><duration>n</duration></peak-intvl>.
    // The time is written even at midnight; a duration of 0 is left out.
    QString SetTagData() const;

    // Reads a PEAKSAMPLE block of the old tag-text format; the tags read are cut out
    // of strData. A missing PEAKTIME leaves the time as it was; a missing DURATION
    // gives 0.
    void GetTagData(QString &strData);

    // Reads a peak-intvl element. Missing children leave the time as it was and
    // give a duration of 0.
    void GetData(pugi::xml_node objPeakSampleNode);
};
