#pragma once
// Does something on the main thread from inside a wait that lets events run (the
// serial link's waits, a modal loop), as soon as a condition holds: the way a
// user's click reaches a download. The condition is checked every millisecond.

#include <QObject>
#include <QTimer>
#include <functional>

class DuringWait {
public:
    DuringWait(std::function<bool()> condition, std::function<void()> action)
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this, condition = std::move(condition), action = std::move(action)] {
            if (mDone || !condition())
                return;
            mDone = true;
            mTimer.stop();
            action();
        });
        mTimer.start(1);
    }
    bool done() const { return mDone; }

private:
    QTimer mTimer;
    bool mDone = false;
};
