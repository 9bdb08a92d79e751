#pragma once
// The small grids of the windows (the exposure calculator, the start page): a
// QTableWidget whose row 0 is the fixed heading row, filled row by row from
// tab-separated text, with cell colours, column widths and a redraw switch.

#include <QTableWidget>

class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);
};
