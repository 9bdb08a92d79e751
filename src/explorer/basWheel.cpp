#include "basWheel.h"

#include "FlexGrid.h"
#include "frmExplorer.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

namespace {

// Key-state flags of a wheel turn, as MouseWheel receives them.
enum : qint32 { kLeftButton = 0x01, kRightButton = 0x02, kShift = 0x04, kControl = 0x08, kMiddleButton = 0x10 };

qint32 KeyState(const QWheelEvent &event)
{
    qint32 keys = 0;
    if (event.buttons() & Qt::LeftButton)
        keys |= kLeftButton;
    if (event.buttons() & Qt::RightButton)
        keys |= kRightButton;
    if (event.buttons() & Qt::MiddleButton)
        keys |= kMiddleButton;
    if (event.modifiers() & Qt::ShiftModifier)
        keys |= kShift;
    if (event.modifiers() & Qt::ControlModifier)
        keys |= kControl;
    return keys;
}

// Whether an event is a turn of the vertical wheel. A sideways scroll is not,
// nor are the start and end markers a touchpad sends around its scrolling
// without any distance of their own.
bool IsVerticalTurn(const QWheelEvent &event)
{
    const QPoint delta = event.angleDelta();
    if (delta.y() != 0)
        return true;
    return delta.x() == 0 && event.phase() == Qt::NoScrollPhase;
}

class WheelHook : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel || !window)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (watched == window.data()) {
            if (IsVerticalTurn(*wheel)) {
                const QPoint at = wheel->globalPosition().toPoint();
                window->MouseWheel(KeyState(*wheel), wheel->angleDelta().y(), at.x(), at.y());
            }
            return false;   // the window handles the event as it would anyway
        }
        // Over a grid: not scrolled by the grid, passed up to the window.
        wheel->ignore();
        return true;
    }

    QPointer<frmExplorer> window;
    QList<QPointer<QWidget>> grids;
};

WheelHook *hook()
{
    static WheelHook *instance = new WheelHook;
    return instance;
}

} // namespace

void HookMouseWheel(frmExplorer *frm)
{
    WheelHook *h = hook();
    if (!frm || h->window == frm)
        return;   // never chained to itself
    UnhookMouseWheel();
    h->window = frm;
    frm->installEventFilter(h);
    for (QTableView *grid : {static_cast<QTableView *>(frm->grdTable), static_cast<QTableView *>(frm->grdDose)}) {
        if (!grid)
            continue;
        // The cells, the heading row and the scroll bar: the grid as a whole.
        for (QWidget *part : {grid->viewport(), grid->horizontalHeader()->viewport(),
                              static_cast<QWidget *>(grid->verticalScrollBar())}) {
            part->installEventFilter(h);
            h->grids.append(part);
        }
    }
}

void UnhookMouseWheel()
{
    WheelHook *h = hook();
    if (h->window)
        h->window->removeEventFilter(h);
    for (const QPointer<QWidget> &part : std::as_const(h->grids))
        if (part)
            part->removeEventFilter(h);
    h->grids.clear();
    h->window = nullptr;
}

frmExplorer *HookedWheelWindow()
{
    return hook()->window;
}
