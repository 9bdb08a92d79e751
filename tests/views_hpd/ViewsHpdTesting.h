#pragma once
// Shared fixture of the noise-rating and protector-comparison tab tests: a real
// Explorer window with the program's views and the program's protector dialog,
// logs and protectors built in code, and the user's part in the dialog played
// inside its modal loop.

#include "ExplorerTesting.h"

#include "ChartControl.h"
#include "ViewsTesting.h"
#include "basNumbers.h"
#include "basRegistry.h"
#include "basShared.h"
#include "frmHPD.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <vector>

namespace viewshpdtest {

using namespace explorertest;

// Octave levels 31.5 Hz to 16 kHz, protector means 63 Hz to 8 kHz.
const std::vector<float> kQuietLevels = {70, 75, 80, 85, 88, 90, 89, 86, 80, 70};
const std::vector<float> kQuietMeans = {15, 18, 22, 28, 32, 35, 40, 38};
const std::vector<float> kLoudLevels = {95, 100, 105, 108, 110, 112, 110, 106, 100, 90};
const std::vector<float> kLoudMeans = {0, 10, 12, 15, 20, 22, 25, 105};

const QColor kGreen(0, 255, 0), kOrange(255, 165, 0), kRed(255, 0, 0), kBlack(0, 0, 0);

// What the user saw in the protector dialog.
struct DialogVisit {
    bool shown = false;
    QString listedLevel;   // the chosen protector's protected-level cell
};

class TabViewTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        gStrDecimalSep = QStringLiteral(".");
        OpenSettings()->remove(QStringLiteral("Preferences/Correction"));
        SetProtectorDialog(&mDialog);
    }
    void TearDown() override
    {
        SetProtectorDialog(nullptr);
        OpenSettings()->remove(QStringLiteral("Preferences/Correction"));
        ExplorerTest::TearDown();
    }

    // A full-octave log: levels of the octaves 31.5 Hz to 16 kHz; 16 Hz is loud
    // enough to show if anything read it.
    static std::shared_ptr<clsLog> octaveLog(const std::vector<float> &levels, const QString &weighting = QStringLiteral("Z"))
    {
        auto log = std::make_shared<clsLog>();
        log->setMode(clsLog::modeFullOctave());
        log->Name = QStringLiteral("Boiler room");
        log->setFreqWeightA(weighting);
        log->setTimeWeightA(QStringLiteral("Fast"));
        log->setOctaveType(QStringLiteral("Leq"));
        log->StartDate.setDate(QStringLiteral("05/03/2024"));
        log->StartTime.setTime(QStringLiteral("09:00:00"));
        log->LeqCumA(1).setValue(150);
        for (std::size_t i = 0; i < levels.size(); ++i)
            log->LeqCumA(int(i) + 2).setValue(levels[i]);
        return log;
    }

    // A broadband log measured A-weighted on channel A and C-weighted on B.
    static std::shared_ptr<clsLog> pairLog(float laeq, float lceq)
    {
        auto log = std::make_shared<clsLog>();
        log->setMode(clsLog::modeBroadband());
        log->Name = QStringLiteral("Press shop");
        log->setFreqWeightA(QStringLiteral("A"));
        log->setFreqWeightB(QStringLiteral("C"));
        log->IsChannelBOn = true;
        log->LeqCumA(0).setValue(laeq);
        log->LeqCumB.setValue(lceq);
        return log;
    }

    // pairLog measured for eight hours on 1 March 2024, with a dose read on
    // channel A under this criterion and an exchange rate of 5 dB.
    static std::shared_ptr<clsLog> shiftLog(float laeq, float lceq, qint16 criterion, float doseMT)
    {
        auto log = pairLog(laeq, lceq);
        log->Criterion = criterion;
        log->Exchange = 5;
        log->StartDate.setDate(QStringLiteral("01/03/2024"));
        log->EndDate.setDate(QStringLiteral("01/03/2024"));
        log->StartTime.setTime(QStringLiteral("08:00:00"));
        log->EndTime.setTime(QStringLiteral("16:00:00"));
        log->DoseMTCumA().setValue(doseMT);
        return log;
    }

    // A protector added to the database under the next key.
    static std::shared_ptr<clsHP> addProtector(const QString &name, const std::vector<float> &means = {},
                                               float sd = 0)
    {
        auto hp = std::make_shared<clsHP>();
        hp->HPDId = qint16(gColHPDs.count() + 1);
        hp->Name = name;
        for (std::size_t i = 0; i < means.size(); ++i) {
            hp->setMean(qint16(i + 1), means[i]);
            hp->setSD(qint16(i + 1), sd);
        }
        gColHPDs.add(hp, QStringLiteral("~%1").arg(hp->HPDId));
        return hp;
    }

    // Opens the log with a mouse click on its node in a new window.
    frmExplorer &openLog(const std::shared_ptr<clsLog> &log)
    {
        auto set = newDataSet(QStringLiteral("Meter"), QStringLiteral("S1"), {log});
        auto file = addFile(QStringLiteral("/d/site.xml"), {set});
        frmExplorer &w = newWindow();
        const QChar tag = log->Mode() == clsLog::modeBroadband() ? NodeTag::Broadband
            : log->Mode() == clsLog::modeFullOctave()            ? NodeTag::Octave
                                                                 : NodeTag::ThirdOctave;
        click(w, LogNodeKey(tag, log->LogId, set->InsDataId, file->FileId));
        return w;
    }

    static void clickTab(frmExplorer &w, int t)
    {
        QTabBar *bar = w.tabLog->tabBar();
        EXPECT_TRUE(w.tabLog->TabVisible(t)) << "tab " << t;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
    }

    // Runs an action that opens the protector dialog, and plays the user's part
    // in it: picks the correction factor with the keys, clicks the protector and
    // presses OK.
    DialogVisit choose(const QString &protector, const QString &correction, const std::function<void()> &open)
    {
        DialogVisit visit;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<frmHPD *>(QApplication::activeModalWidget());
            if (!dlg) {
                ADD_FAILURE() << "the protector dialog is not shown";
                return;
            }
            visit.shown = true;
            dlg->activateWindow();
            if (!QTest::qWaitForWindowActive(dlg))
                ADD_FAILURE() << "the dialog did not become active";
            auto *combo = dlg->findChild<QComboBox *>(QStringLiteral("cboCorrectionFactor"));
            auto *list = dlg->findChild<QTreeWidget *>(QStringLiteral("lvwHPD"));
            auto *ok = dlg->findChild<QPushButton *>(QStringLiteral("cmdOK"));
            if (combo && list && ok) {
                QTest::keyClick(combo, Qt::Key_Home);
                for (int i = combo->findText(correction); i > 0; --i)
                    QTest::keyClick(combo, Qt::Key_Down);
                EXPECT_EQ(combo->currentText(), correction);
                const auto items = list->findItems(protector, Qt::MatchExactly, 0);
                EXPECT_EQ(items.size(), 1) << qPrintable(protector);
                if (!items.isEmpty()) {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(items.first()).center());
                    visit.listedLevel = items.first()->text(6);
                    QTest::mouseClick(ok, Qt::LeftButton);
                }
            }
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dlg->reject();
            }
        });
        open();
        EXPECT_TRUE(visit.shown);
        return visit;
    }

    // The comparison chart and its model.
    static ChartControl &chart(frmExplorer &w, int t)
    {
        ChartControl *c = w.chaTab(t);
        EXPECT_NE(c, nullptr) << "chart of tab " << t;
        return *c;
    }
    static QStringList rowLabels(const ChartControl &c) { return RowLabels(c); }
    static QStringList columnLabels(const ChartControl &c) { return ColumnLabels(c); }
    static std::vector<double> columnValues(const ChartControl &c, int col)
    {
        std::vector<double> out;
        for (int r = 1; r <= c.RowCount(); ++r)
            out.push_back(c.Value(r, col));
        return out;
    }
    static QString oneDecimal(double v) { return FormatPattern(v, QStringLiteral("##0.0")); }
    static QStringList oneDecimals(const std::vector<double> &values)
    {
        QStringList out;
        for (const double v : values)
            out << oneDecimal(v);
        return out;
    }

private:
    HPDComparisonDialog mDialog;
};

} // namespace viewshpdtest
