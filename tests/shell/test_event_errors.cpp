// Whatever a handler throws stops at the application: the user reads the
// program's error in its message box, the commands are refreshed and the program
// goes on with every open file as it was.

#include "ShellTesting.h"

#include "CorvexApplication.h"

#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <new>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <stdexcept>

using namespace shelltest;

namespace {

// What a handler throws, and the message the user reads for it.
struct ThrownCase {
    const char *name;
    std::function<void()> raise;
    const char *shown;
};

const std::vector<ThrownCase> &thrownCases()
{
    static const std::vector<ThrownCase> cases = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, "7: Out of memory"},
        {"AppError 7", [] { throw AppError(ErrOutOfMemory); }, "7: Out of memory"},
        {"AppError of its own", [] { throw AppError(ErrFileNotFound, QStringLiteral("No file here")); },
         "53: No file here"},
        {"std::exception", [] { throw std::runtime_error("vector::_M_range_check"); }, "51: Internal error"},
        {"anything else", [] { throw 42; }, "51: Internal error"},
    };
    return cases;
}

// A widget whose own event handler throws.
class ThrowingWidget : public QWidget {
public:
    std::function<void()> raise;

protected:
    void mousePressEvent(QMouseEvent *) override { raise(); }
};

class EventErrorTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ResetEventHandlerErrors();
    }
    void TearDown() override
    {
        ResetEventHandlerErrors();
        ShellTest::TearDown();
    }
};

// Qt's event delivery is built without exception support: an exception thrown
// by a mouse handler passes through it without its cleanups, and the copies of
// the mouse event and the guards of the widget it made are never freed (a few
// hundred bytes an exception).
// The application's handler keeps the program going at that cost; the leak
// checker is told so for these clicks, and only for them.
struct MouseDeliveryUnwound {
#if defined(__SANITIZE_ADDRESS__)
    MouseDeliveryUnwound() { __lsan_disable(); }
    ~MouseDeliveryUnwound() { __lsan_enable(); }
#else
    MouseDeliveryUnwound() {}   // NOLINT: nothing to tell without the leak checker
#endif
    MouseDeliveryUnwound(const MouseDeliveryUnwound &) = delete;
    MouseDeliveryUnwound &operator=(const MouseDeliveryUnwound &) = delete;
};

} // namespace

TEST_F(EventErrorTest, WhatAnyHandlerThrowsIsShownAsTheProgramsErrorAndTheProgramGoesOn)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("kept.xml"));
    ASSERT_TRUE(main.OpenFile(path, true));
    change(*openFile(1));
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));

    // Three ways a handler runs: a timer's slot, a button's signal and a widget's
    // own event handler.
    const std::vector<std::pair<const char *, std::function<void(const std::function<void()> &)>>> ways = {
        {"timer slot",
         [](const std::function<void()> &raise) {
             bool ran = false;
             QTimer::singleShot(0, qApp, [&] {
                 ran = true;
                 raise();
             });
             ASSERT_TRUE(waitUntil([&] { return ran; }));
         }},
        {"signal of a clicked button",
         [](const std::function<void()> &raise) {
             const MouseDeliveryUnwound unwound;
             QPushButton button;
             QObject::connect(&button, &QPushButton::clicked, raise);
             button.show();
             QTest::mouseClick(&button, Qt::LeftButton);
         }},
        {"event handler",
         [](const std::function<void()> &raise) {
             const MouseDeliveryUnwound unwound;
             ThrowingWidget widget;
             widget.raise = raise;
             widget.show();
             QTest::mouseClick(&widget, Qt::LeftButton);
         }},
    };

    qint64 expectedCount = 0;
    for (const auto &[way, run] : ways) {
        for (const ThrownCase &c : thrownCases()) {
            SCOPED_TRACE(std::string(way) + ", " + c.name);
            script.messages.clear();
            // The commands are refreshed after the error: a state set wrong
            // beforehand is put right.
            main.ToolbarButton(QStringLiteral("OPEN"))->setEnabled(false);
            run(c.raise);
            ++expectedCount;
            EXPECT_EQ(EventHandlerErrorCount(), expectedCount);
            EXPECT_EQ(LastEventHandlerError(), c.shown);
            ASSERT_EQ(script.messages.size(), 1);
            EXPECT_EQ(script.messages[0].prompt, c.shown);
            EXPECT_EQ(script.messages[0].style, MsgCritical);
            EXPECT_EQ(script.messages[0].title, kTitle);
            EXPECT_TRUE(main.ToolbarButton(QStringLiteral("OPEN"))->isEnabled());
        }
    }

    // The program went on: the open file and its change are as they were, and a
    // command still runs.
    ASSERT_EQ(gColFiles.count(), 1);
    EXPECT_TRUE(openFile(1)->IsChanged());
    script.answers = {AnswerNo};
    main.CloseFile(openFile(1));
    EXPECT_EQ(gColFiles.count(), 0);
}

TEST_F(EventErrorTest, AnErrorOnTheWorkerThreadIsShownOnTheWindowsThread)
{
    shownMain();
    QThread thread;
    thread.start();
    auto *onThread = new QObject;
    onThread->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, onThread, &QObject::deleteLater);
    QMetaObject::invokeMethod(onThread, [] { throw std::bad_alloc(); }, Qt::QueuedConnection);
    EXPECT_TRUE(waitUntil([&] { return !script.messages.isEmpty(); }));
    EXPECT_EQ(EventHandlerErrorCount(), 1);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_EQ(script.messages[0].prompt, "7: Out of memory");
    thread.quit();
    thread.wait();
}
