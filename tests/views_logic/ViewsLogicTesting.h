#pragma once
// Fixtures shared by the tests of the views' window-free rules: the program's
// texts loaded, "." and "/" as the separators, the application's default log
// options put back after each test, and small logs built in code.

#include "ViewsTesting.h"
#include "basCaptions.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "clsLog.h"
#include "clsLogInterval.h"
#include "clsOptions.h"

#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>
#include <memory>
#include <ostream>

// Failure messages show texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class ViewsLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        mSavedDecimal = gStrDecimalSep;
        mSavedDate = gStrDateSep;
        gStrDecimalSep = QStringLiteral(".");
        gStrDateSep = QStringLiteral("/");
        mSavedOptions = Options().objLogOptions();
    }
    void TearDown() override
    {
        Options().objLogOptions() = mSavedOptions;
        gStrDecimalSep = mSavedDecimal;
        gStrDateSep = mSavedDate;
        ResetBranding();
    }

    // A log of the given mode, its display options showing every parameter the
    // log offers (so that each test says what it plots).
    static std::unique_ptr<clsLog> makeLog(qint16 mode = clsLog::modeBroadband(), const QString &insName = QStringLiteral("TK120"))
    {
        auto log = std::make_unique<clsLog>();
        log->setMode(mode);
        log->InsName = insName;
        log->setFreqWeightA(QStringLiteral("A"));
        log->setTimeWeightA(QStringLiteral("Fast"));
        log->Interval = 60;
        return log;
    }

    // Shows exactly the listed parameters of a channel on a chart (ViewsTesting.h).
    static void plotOnly(clsLogOptions &o, qint16 chn, qint16 chart, std::initializer_list<qint16> keys)
    {
        PlotOnly(o, chn, chart, keys);
    }
    static void plotNothing(clsLogOptions &o) { PlotNothing(o); }

    // An interval of the log starting `seconds` after midnight of 05/03/2024.
    static clsLogInterval newInterval(const clsLog &log, qint32 seconds)
    {
        clsLogInterval item;
        item.Initialize(log.objLogShared);
        item.mLngInterval = log.Interval;
        item.SampleDate.setDate(QStringLiteral("05/03/2024"));
        item.SampleTime.setTimeFromSeconds(seconds);
        return item;
    }

private:
    QString mSavedDecimal, mSavedDate;
    clsLogOptions mSavedOptions;
};
