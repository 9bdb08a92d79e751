#pragma once
// Shared fixture of the table views' tests: a real Explorer window (from the
// window's own tests' fixture) with its views, logs and data sets built in
// code, "." and "/" as the separators, and helpers that open a log, pick tabs
// and read the intervals table as the grid shows it.

#include "ExplorerTesting.h"

#include "IntervalTableModel.h"
#include "basShared.h"
#include "clsLogInterval.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLocale>
#include <QTabBar>
#include <QTableView>

namespace tablestest {

using P = clsLogOptions;

class TablesTest : public explorertest::ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        mDecimal = gStrDecimalSep;
        mDate = gStrDateSep;
        mLocale = QLocale();
        gStrDecimalSep = QStringLiteral(".");
        gStrDateSep = QStringLiteral("/");
    }
    void TearDown() override
    {
        ExplorerTest::TearDown();
        gStrDecimalSep = mDecimal;
        gStrDateSep = mDate;
        QLocale::setDefault(mLocale);
    }

    // A data set of one instrument holding the logs.
    static std::shared_ptr<clsInsData> dataSet(const QString &insName, std::initializer_list<std::shared_ptr<clsLog>> logs,
                                               const QString &serial = QStringLiteral("12345"), float firmware = 0)
    {
        auto d = std::make_shared<clsInsData>();
        d->NameX = QStringLiteral("Site survey");
        d->InsSerial = serial;
        d->FirmwareVersion = firmware;
        d->setInsName(insName);
        for (const auto &log : logs) {
            log->InsName = d->InsName();
            d->AddLog(log);
        }
        return d;
    }

    // A log of the mode, with Fast A weighting and one-minute intervals.
    static std::shared_ptr<clsLog> log(qint16 mode, const QString &name)
    {
        auto l = std::make_shared<clsLog>();
        l->setMode(mode);
        l->Name = name;
        l->setFreqWeightA(QStringLiteral("A"));
        l->setTimeWeightA(QStringLiteral("Fast"));
        l->Interval = 60;
        return l;
    }

    // Adds an interval at the time of day (seconds) of the date; `fill` sets its values.
    template <typename Fill>
    static void addInterval(clsLog &l, const QString &date, qint32 seconds, Fill fill)
    {
        clsLogInterval item;
        item.Initialize(l.objLogShared);
        item.mLngInterval = l.Interval;
        item.SampleDate.setDate(date);
        item.SampleTime.setTimeFromSeconds(seconds);
        fill(item);
        l.LogIntervals.Add(item);
    }

    // Shows exactly the listed parameters of a channel on the interval chart,
    // every cell of the channel plottable.
    static void plotOnInterval(clsLog &l, qint16 channel, std::initializer_list<qint16> keys)
    {
        for (qint16 k = 1; k <= P::ParameterCount(); ++k) {
            l.objLogOptions.setPlottable(channel, 2, k, true);
            l.objLogOptions.setIsPlotted(channel, 2, k, false);
        }
        for (qint16 k : keys)
            l.objLogOptions.setIsPlotted(channel, 2, k, true);
    }

    // Puts the data sets into a file of the open files and opens `shown` in a
    // new window with a click on its node.
    frmExplorer &open(std::initializer_list<std::shared_ptr<clsInsData>> sets, const std::shared_ptr<clsLog> &shown)
    {
        mFile = addFile(QStringLiteral("/d/site.xml"), sets);
        frmExplorer &w = newWindow();
        openLog(w, shown);
        return w;
    }

    QString keyOf(const std::shared_ptr<clsLog> &l) const
    {
        for (const auto &e : mFile->InstrumentDatas)
            for (LogCollection *logs : {&e.item->Locations, &e.item->Octaves, &e.item->ThirdOctaves})
                for (const auto &member : *logs)
                    if (member.item == l) {
                        const QChar tag = l->Mode() == 0 ? NodeTag::Broadband
                            : l->Mode() == 1             ? NodeTag::Octave
                                                         : NodeTag::ThirdOctave;
                        return LogNodeKey(tag, l->LogId, e.item->InsDataId, mFile->FileId);
                    }
        ADD_FAILURE() << "the log is in no data set of the file";
        return {};
    }

    void openLog(frmExplorer &w, const std::shared_ptr<clsLog> &l) { click(w, keyOf(l)); }

    static void clickTab(frmExplorer &w, int t)
    {
        QTabBar *bar = w.tabLog->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
        ASSERT_EQ(w.tabLog->Tab(), t);
    }

    // The intervals table as the grid shows it.
    static IntervalTableModel &table(const frmExplorer &w)
    {
        auto *model = qobject_cast<IntervalTableModel *>(w.grdTable->model());
        EXPECT_NE(model, nullptr);
        return *model;
    }
    static QStringList headers(const frmExplorer &w)
    {
        QStringList out;
        const QAbstractItemModel *m = w.grdTable->model();
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Grid row r (1 = the empty row, interval n in row n + 1) as the view shows it.
    static QStringList row(const frmExplorer &w, int r)
    {
        QStringList out;
        const QAbstractItemModel *m = w.grdTable->model();
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->index(r - 1, c).data().toString();
        return out;
    }

    // Chooses an entry of a list box as the user does, with the arrow keys.
    static void choose(QComboBox *combo, const QString &text)
    {
        const int target = combo->findText(text);
        ASSERT_GE(target, 0) << qPrintable(text);
        combo->setFocus();
        if (combo->currentIndex() < 0)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() < target)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > target)
            QTest::keyClick(combo, Qt::Key_Up);
        ASSERT_EQ(combo->currentText(), text);
    }

    std::shared_ptr<clsFile> mFile;

private:
    QString mDecimal, mDate;
    QLocale mLocale;
};

} // namespace tablestest
