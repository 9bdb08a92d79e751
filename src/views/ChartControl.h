#pragma once
// The chart of a chart tab and of the printed report: a widget over QCustomPlot
// that keeps the data model the drawing code addresses (rows, columns, labels,
// values, series, axes, title, legend, footnote) and draws it on screen, into any
// QPainter and into an image.

#include <QWidget>

class QCustomPlot;

class ChartControl : public QWidget {
    Q_OBJECT
public:
    explicit ChartControl(QWidget *parent = nullptr);
    QCustomPlot *plot() const { return mPlot; }

private:
    QCustomPlot *mPlot;
};
