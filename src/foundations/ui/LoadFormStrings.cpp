/*
 * Puts string-table texts in place of a loaded window's design captions. ConvertDesignCaption
 * reads the id before the first dash and looks it up. LoadFormStrings applies that to the window
 * title and to every descendant of the listed widget kinds.
 */
#include "LoadFormStrings.h"

#include "basNumbers.h"
#include "basStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>
#include <cmath>

QString ConvertDesignCaption(const QString &caption)
{
    const qsizetype dash = caption.indexOf(QLatin1Char('-'));
    // With no dash the whole caption is tried as the id, as in "5066".
    const QString number = dash < 0 ? caption : caption.left(dash);
    double value = 0;
    // Text that does not parse as a number stays as designed.
    if (!ParseNumber(number, &value))
        return caption;
    // Whole numbers only: "3.5-..." stays as designed.
    if (!(std::fabs(value) <= 2147483647.0) || value != std::nearbyint(value))
        return caption;
    // "5066-Exposure Time" gives the text of 5066; an id that does not fit 16 bits raises error 6
    // here.
    return LoadResStringEx(RoundToInt16(value));
}

namespace {

template <typename W>
void convertTextAndTip(W *w)
{
    w->setText(ConvertDesignCaption(w->text()));
    w->setToolTip(ConvertDesignCaption(w->toolTip()));
}

} // namespace

void LoadFormStrings(QWidget *window)
{
    if (!window)
        return;
    window->setWindowTitle(ConvertDesignCaption(window->windowTitle()));

    // findChildren searches all descendants, and the first matching kind below handles each object
    // once.
    for (QObject *child : window->findChildren<QObject *>()) {
        if (auto *b = qobject_cast<QPushButton *>(child)) {
            convertTextAndTip(b);
        } else if (auto *l = qobject_cast<QLabel *>(child)) {
            convertTextAndTip(l);
        } else if (auto *r = qobject_cast<QRadioButton *>(child)) {
            convertTextAndTip(r);
        } else if (auto *c = qobject_cast<QCheckBox *>(child)) {
            convertTextAndTip(c);
        } else if (auto *g = qobject_cast<QGroupBox *>(child)) {
            g->setTitle(ConvertDesignCaption(g->title()));
            g->setToolTip(ConvertDesignCaption(g->toolTip()));
        } else if (auto *m = qobject_cast<QMenu *>(child)) {
            m->setTitle(ConvertDesignCaption(m->title()));
        } else if (auto *a = qobject_cast<QAction *>(child)) {
            // A menu's own action shows the menu's title; it was converted with the menu.
            if (!a->menu())
                a->setText(ConvertDesignCaption(a->text()));
        } else if (auto *t = qobject_cast<QTabWidget *>(child)) {
            // Tab captions are held per page index, not as child widgets.
            for (int i = 0; i < t->count(); ++i)
                t->setTabText(i, ConvertDesignCaption(t->tabText(i)));
        }
    }
}
