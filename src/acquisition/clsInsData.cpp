#include "clsInsData.h"

#include "MarkedText.h"
#include "ShellServices.h"
#include "basModelRules.h"
#include "InputField.h"
#include "basNumbers.h"
#include "basOldFormats.h"
#include "basShared.h"
#include "basShownText.h"
#include "basStrings.h"
#include "basXML.h"
#include "clsOptions.h"

void clsInsData::setInsName(const QString &text)
{
    // What a data file can hold of the name is held, so that what is held is
    // what a save writes: characters XML cannot hold are dropped first, then
    // blanks at either end (only blanks, as the name came from the instrument or
    // the file).
    const QString name = WithoutCharactersXmlForbids(text);
    qsizetype first = 0, last = name.size();
    while (first < last && name.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && name.at(last - 1) == QLatin1Char(' '))
        --last;
    mStrInsName = name.mid(first, last - first);
}

bool clsInsData::IsTaveraMeter() const { return IsTaveraModel(mStrInsName); }
bool clsInsData::IsMarlet() const { return IsMarletModel(mStrInsName); }
bool clsInsData::IsGradwell() const { return IsGradwellModel(mStrInsName); }
bool clsInsData::IsOldNimbet() const { return IsOldNimbetModel(mStrInsName); }
bool clsInsData::IsOldDoseMeter() const { return IsOldDoseMeterModel(mStrInsName); }
bool clsInsData::IsBrevanMeter() const { return IsBrevanMeterModel(mStrInsName); }
bool clsInsData::IsBrevanMeter116X() const { return IsBrevanMeter116XModel(mStrInsName); }
bool clsInsData::IsBrevanDoseMeter() const { return IsBrevanDoseMeterModel(mStrInsName); }

bool clsInsData::IsValidInstrument() const
{
    return IsGradwell() || IsOldNimbet() || IsMarlet() || IsBrevanMeter();
}

LogCollection *clsInsData::CollectionForMode(qint16 mode)
{
    switch (mode) {
    case 0: return &Locations;
    case 1: return &Octaves;
    case 2: return &ThirdOctaves;
    default: return nullptr;
    }
}

void clsInsData::AddLog(const std::shared_ptr<clsLog> &log)
{
    if (LogCollection *c = CollectionForMode(log->Mode()))
        c->add(log);
}

std::shared_ptr<clsLog> clsInsData::newLog() const
{
    auto log = std::make_shared<clsLog>();
    log->InsName = mStrInsName;
    log->FirmwareVersion = FirmwareVersion;
    log->objLogOptions.Copy(Options().objLogOptions(), true);
    return log;
}

void clsInsData::Copy(const clsInsData &P, bool bCopyLogs)
{
    InsDataId = P.InsDataId;
    Expanded = P.Expanded;
    ExpandedL = P.ExpandedL;
    ExpandedO = P.ExpandedO;
    ExpandedT = P.ExpandedT;
    InsSerial = P.InsSerial;
    setInsName(P.mStrInsName);
    InsType = P.InsType;
    NameX = P.NameX;
    Locations.clear();
    Octaves.clear();
    ThirdOctaves.clear();
    if (!bCopyLogs)
        return;
    const std::pair<const LogCollection *, LogCollection *> pairs[] = {
        {&P.Locations, &Locations}, {&P.Octaves, &Octaves}, {&P.ThirdOctaves, &ThirdOctaves}};
    for (const auto &[from, to] : pairs) {
        for (const auto &entry : *from) {
            auto copy = std::make_shared<clsLog>();
            copy->Copy(*entry.item, 0, 0);
            to->add(copy);
        }
    }
}

void clsInsData::append(const std::shared_ptr<clsLog> &objPrevLog, bool blnCut, qint16 intAfter)
{
    LogCollection *c = CollectionForMode(objPrevLog->Mode());
    if (!c)
        return;
    std::shared_ptr<clsLog> log = objPrevLog;
    if (!blnCut) {
        log = std::make_shared<clsLog>();
        log->Copy(*objPrevLog, 0, 0);
        log->LogId = 0;
        log->Selected = false;
    }
    if (c->isEmpty()) {
        c->add(log);
        return;
    }
    if (intAfter == 0) {
        // In front of the first numbered log; after every log still without an id.
        for (int i = 1; i <= c->count(); ++i) {
            if (c->item(i)->LogId != 0) {
                c->add(log, QString(), CollectionRef(i));
                return;
            }
        }
        c->add(log);
        return;
    }
    int position = 0;
    for (int i = 1; i <= c->count(); ++i) {
        const qint16 id = c->item(i)->LogId;
        if (position == 0) {
            if (id == intAfter)
                position = i;
        } else if (id == 0) {
            position = i;   // a log inserted earlier in the same paste
        } else {
            break;
        }
    }
    if (position == 0 || position == c->count())
        c->add(log);
    else
        c->add(log, QString(), std::nullopt, CollectionRef(position));
}

void clsInsData::RecalcValues(bool bFromAcquire)
{
    for (LogCollection *c : {&Locations, &Octaves, &ThirdOctaves}) {
        for (const auto &entry : *c) {
            clsLog &log = *entry.item;
            // Read or downloaded: what the log came with is its reading (an old
            // dose meter's rule the log's as it came, where the file or the
            // meter kept no record of its own).
            log.TakeReading();
            bool recalculate = true;
            if (!bFromAcquire) {
                if (Options().RecalcOnOpen) {
                    if (log.Warn())
                        recalculate = ShowMessage(LoadResStringEx(4565), MsgYesNo | MsgQuestion, QString())
                            == AnswerYes;
                } else {
                    recalculate = !log.FullyCalculated;
                }
            }
            if (recalculate) {
                log.RecalcValues(4, clsLog::RecalcReason::Open);
            } else {
                log.TakeDoseMeterLepdFromLevel();
                // The compact layout holds what the meter gives, not all that is
                // worked out from it (channel B's LEP,d and doses among it): a log
                // read in it and not recalculated works that out, or it would show
                // (and save the display choices of) less than it did when saved.
                if (!bFromAcquire && log.UsesCompactLayout())
                    log.WorkOutWhatTheCompactLayoutLeavesOut();
                // No layout holds the TWA: it comes from the dose the log holds,
                // or a log opened without a recalculation shows it blank.
                log.WorkOutWhatNoFileHolds();
                if (!log.IntervalsToCome())
                    log.SetPlottableValues();
                // What it opened with is shown whenever its choices are its
                // reading's again.
                if (!bFromAcquire)
                    log.KeepFiguresRead();
            }
        }
    }
}

void clsInsData::GetTagData(QString &strData)
{
    // The data set's own keys stand before its first log; a log has a NAME too.
    const qsizetype firstLog = strData.indexOf(QStringLiteral("<LOG>"));
    QString head = firstLog < 0 ? strData : strData.left(firstLog);
    QString rest = firstLog < 0 ? QString() : strData.mid(firstLog);
    NameX = GetTagValue(QStringLiteral("NAME"), head);
    setInsName(GetTagValue(QStringLiteral("INSNAME"), head));
    InsSerial = GetTagValue(QStringLiteral("INSSERIAL"), head);
    try {
        // The type is the number its text begins with, rounded; one that begins
        // with none is the type of no known instrument, 0.
        InsType = RoundToInt16(LeadingNumberField(GetTagValue(QStringLiteral("INSTYPE"), head)));
    } catch (const AppError &e) {
        const QString where = FillMarks(LoadResStringEx(19127), ShownName(NameX), QStringLiteral("INSTYPE"));
        throw AppError(e.number(), e.description() + QLatin1Char(' ') + where);
    }
    strData = head + rest;

    // Every log the data set holds whole; an empty one holds nothing to read.
    // A log begun and not ended within its data set is damaged: it is refused
    // rather than left out.
    const QStringList blocks = TakeTagValues(QStringLiteral("LOG"), strData);
    if (strData.contains(QStringLiteral("<LOG>"))) {
        const QString where = FillMarks(LoadResStringEx(19127), ShownName(NameX), QStringLiteral("LOG"));
        const AppError cut = InputPastEndError();
        throw AppError(cut.number(), cut.description() + QLatin1Char(' ') + where);
    }
    for (QString block : blocks) {
        if (block.isEmpty())
            continue;
        auto log = newLog();
        log->GetTagData(block);
        try {
            MeterCriterion(log->Criterion);
        } catch (const AppError &e) {
            throw clsLog::FieldError(e, log->Name, QStringLiteral("CRITERION"));
        }
        AddLog(log);
    }
}
