#include "mdiMain.h"

#include <QMdiArea>

mdiMain::mdiMain(QWidget *parent) : QMainWindow(parent), mArea(new QMdiArea(this))
{
    setCentralWidget(mArea);
}
