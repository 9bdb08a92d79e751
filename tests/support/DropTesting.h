#pragma once
// Drags as a user makes them: a press that starts a drag, and the drag let go
// over a widget, as the pointer of a real drag delivers it.

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Presses the left button with these keys at `at` on a widget and lets it go
// there. A press that starts a drag (a tree node pressed with Ctrl or Shift)
// starts it as the program does, and the drag ends with nothing dropped: on the
// offscreen platform a drag ends at once; on X11 it waits in a loop of its own
// for the real pointer, which simulated events never move, so it is ended from
// inside that loop the way a user ends one there, with Escape. Where the dragged
// data goes is then the test's DropOn.
inline void PressToDrag(QWidget *widget, Qt::KeyboardModifiers keys, const QPoint &at)
{
    QWidget *window = widget->window();
    QSet<QDrag *> before;
    for (QDrag *drag : window->findChildren<QDrag *>())
        before.insert(drag);
    bool pressing = true;
    QTimer end;
    end.setInterval(1);
    QObject::connect(&end, &QTimer::timeout, [&] {
        if (!pressing)
            return;
        // Only a drag this press started, while its loop runs.
        bool started = false;
        for (QDrag *drag : window->findChildren<QDrag *>())
            started = started || !before.contains(drag);
        if (!started)
            return;
        end.stop();
        if (QWindow *handle = window->windowHandle())
            QTest::keyClick(handle, Qt::Key_Escape);
    });
    end.start();
    QTest::mousePress(widget, Qt::LeftButton, keys, at);
    pressing = false;
    end.stop();
    QTest::mouseRelease(widget, Qt::LeftButton, keys, at);
}

// Sends the drag's enter and move at `at`, then the drop when both were taken.
// True when the widget took the drop. A drag whose move was refused leaves the
// widget, as a real one does when it is let go elsewhere: the application keeps
// the widget that took the enter as the drag's target until a drop or a leave
// reaches it, and would send a later drag's moves to it, gone by then.
inline bool DropOn(QWidget *over, const QPoint &at, const QMimeData &data, Qt::DropActions actions)
{
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(over, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(over, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(over, &leave);
        return false;
    }
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(over, &drop);
    return drop.isAccepted();
}
