#include "ChartControl.h"

#include <QVBoxLayout>
#include <qcustomplot.h>

ChartControl::ChartControl(QWidget *parent)
    : QWidget(parent), mPlot(new QCustomPlot(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mPlot);
}
