#pragma once
// Shared fixture and helpers of the dialog tests: branding, captions and a
// recording shell for every test, an empty settings store, and a way to act on a
// modal dialog while the call that shows it waits.

#include "FakeShell.h"
#include "SerialLink.h"
#include "basCaptions.h"
#include "basRegistry.h"
#include "basSoftwareByFirm.h"
#include "clsOptions.h"
#include "frmOptions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace dlgtest {

constexpr int kWaitMs = 5000;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        clearSettings();
        gObjOptions = std::make_unique<clsOptions>();
        SetSerialPortTable({});
        frmOptions::SetComPortCheck(nullptr);
    }
    void TearDown() override
    {
        frmOptions::SetComPortCheck(nullptr);
        ResetSerialPortTable();
        gObjOptions.reset();
        clearSettings();
        ResetBranding();
    }

    // Removed, not cleared through the store, which keeps a clear it could not
    // write for the next store of the file to write; nor is anything a save
    // could not write left for the next test's saves.
    static void clearSettings()
    {
        QFile::remove(OpenSettings()->fileName());
        ForgetUnsavedSettings();
    }

    // Every stored value, as "Section/key=value" lines.
    static QStringList storedSettings()
    {
        auto settings = OpenSettings();
        settings->sync();
        QStringList lines;
        for (const QString &key : settings->allKeys())
            lines.append(key + QLatin1Char('=') + settings->value(key).toString());
        lines.sort();
        return lines;
    }

    // Every field of an options object, as its settings would hold them.
    static QStringList optionsText(const clsOptions &options)
    {
        QSettings memory(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("dialog-tests"),
                         QStringLiteral("scratch"));
        memory.clear();
        options.SaveToRegistry(memory);
        QStringList lines;
        for (const QString &key : memory.allKeys())
            lines.append(key + QLatin1Char('=') + memory.value(key).toString());
        memory.clear();
        lines.sort();
        return lines;
    }

    FakeShell shell;
};

// Runs `act` on the modal window of type T as soon as it shows. Call it just
// before the call that shows the window; that call returns once `act` has closed
// it. A window that `act` leaves open is closed (and the test fails), so a broken
// test ends instead of waiting forever.
template <typename T, typename F>
void whenShown(F act)
{
    auto *timer = new QTimer;
    timer->setInterval(0);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act]() mutable {
        QPointer<T> dlg = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) {
            if (++*tries > 100000) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the modal window never showed";
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*dlg);
        if (dlg && dlg->isVisible()) {
            ADD_FAILURE() << "the test left the modal window open";
            dlg->reject();
        }
    });
    timer->start();
}

template <typename T>
T *control(QWidget &window, const QString &name)
{
    T *w = window.findChild<T *>(name);
    EXPECT_NE(w, nullptr) << qPrintable(name);
    return w;
}

// Clicks a button where a user would: on the box or circle of a check box or
// option button (a stretched one does not take clicks far right of its text).
inline void click(QAbstractButton *b)
{
    ASSERT_NE(b, nullptr);
    const bool indicator = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, indicator ? QPoint(qMin(8, b->width() / 2), b->height() / 2) : QPoint());
}

// Gives the keyboard focus to a control of an active window, as a click on it would.
inline void focusOn(QWidget *w)
{
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->hasFocus(); }, kWaitMs)) << qPrintable(w->objectName());
}

// Types into a text box as a user does: into it, replace what it holds, then
// move on with Tab.
inline void typeInto(QLineEdit *box, const QString &text, bool leave = true)
{
    focusOn(box);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    if (leave)
        QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace dlgtest

#include "clsLog.h"

namespace dlgtest {

// A broadband log of `hours` from 08:00 on 1 March 2024, A-weighted (channel B
// C-weighted when it has one), 88 dB over the day, criterion 85 dB and exchange
// rate 3 dB, with L10 and L90 in the first two Ln places, its values worked out.
inline std::unique_ptr<clsLog> makeLog(bool tavera, bool channelB = false, float hours = 8.5f)
{
    auto log = std::make_unique<clsLog>();
    log->setMode(clsLog::modeBroadband());
    log->Name = tavera ? QStringLiteral("Shift T") : QStringLiteral("Shift G");
    log->InsName = tavera ? QStringLiteral("Tavera SE") : QStringLiteral("Generic Meter");
    log->setFreqWeightA(QStringLiteral("A"));
    log->IsChannelBOn = channelB;
    if (channelB)
        log->setFreqWeightB(QStringLiteral("C"));
    log->Criterion = 85;
    log->Exchange = 3;
    log->StartDate.setDate(QStringLiteral("01/03/2024"));
    log->StartTime.setTime(QStringLiteral("08:00:00"));
    log->EndDate.setDate(QStringLiteral("01/03/2024"));
    log->EndTime.setTimeFromSeconds(8 * 3600 + qRound(hours * 3600));
    log->LeqCumA(0).setValue(88);
    log->setLnNumberA(1, 10);
    log->setLnNumberA(2, 90);
    // As a log opened from a file: its values worked out in full.
    log->RecalcValues(4);
    return log;
}

// Counts a log's LogValuesChanged events.
struct ChangeCounter {
    int count = 0;
    explicit ChangeCounter(clsLog &log)
    {
        QObject::connect(&log, &clsLog::LogValuesChanged, &log, [this] { ++count; });
    }
};

// Two Explorer windows, each with its own options and an 8.5-hour Tavera log
// opened, recording what reaches each window. Dialogs are opened from the second.
struct TwoTaveraWindows {
    clsOptions options1, options2;
    std::unique_ptr<clsLog> log1 = makeLog(true);
    std::unique_ptr<clsLog> log2 = makeLog(true);
    QList<float> set1, set2;   // the times each window was given for the log it shows
    ExplorerWindowLink window1{&options1, log1.get(), log1.get()};
    ExplorerWindowLink window2{&options2, log2.get(), log2.get()};
    ChangeCounter changes1{*log1};
    ChangeCounter changes2{*log2};
    const float lepdBefore = log2->LepdETCumA().CalcValue();
    const float doseBefore = log2->DoseETCumA().CalcValue();

    TwoTaveraWindows()
    {
        // As a window does: the log it shows takes the time and is recalculated.
        window1.SetLogExposureTime = [this](float h) {
            set1.append(h);
            log1->objLogOptions.ExposureTime = h;
            log1->RecalcValues(0);
        };
        window2.SetLogExposureTime = [this](float h) {
            set2.append(h);
            log2->objLogOptions.ExposureTime = h;
            log2->RecalcValues(0);
        };
    }
    TwoTaveraWindows(const TwoTaveraWindows &) = delete;
    TwoTaveraWindows &operator=(const TwoTaveraWindows &) = delete;

    // The second window's log took the time once, with new LEP,d and dose; the
    // first window and its log saw nothing.
    void expectOnlySecondTook(float hours) const
    {
        EXPECT_FLOAT_EQ(log2->objLogOptions.ExposureTime, hours);
        EXPECT_EQ(set2, QList<float>{hours});
        EXPECT_EQ(changes2.count, 1);
        EXPECT_NE(log2->LepdETCumA().CalcValue(), lepdBefore);
        EXPECT_NE(log2->DoseETCumA().CalcValue(), doseBefore);
        EXPECT_FLOAT_EQ(log1->objLogOptions.ExposureTime, 8.0f) << "the other window's log keeps its time";
        EXPECT_TRUE(set1.isEmpty());
        EXPECT_EQ(changes1.count, 0);
    }
};

} // namespace dlgtest
