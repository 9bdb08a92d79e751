#pragma once
// A fixture for tests of a whole log recalculated by the real worker: the
// program's branding and captions, the worker installed, and a recalculation
// waited for until its answer has been taken.

#include "WorkerTesting.h"

#include "FakeShell.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "clsLog.h"

#include <QSignalSpy>

namespace workertest {

class LogRecalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        InstallIntervalWorker();
    }
    void TearDown() override
    {
        drainWorker();
        SetIntervalWorkerFactory(nullptr);
        ResetBranding();
    }
    // The log recalculated in `mode`, its answer taken.
    static void recalculate(clsLog &log, qint32 mode)
    {
        QSignalSpy changed(&log, &clsLog::LogValuesChanged);
        log.RecalcValues(mode);
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() >= 1 && !log.IsRecalculating(); }, kTimeoutMs));
        drainWorker();
    }
};

} // namespace workertest
