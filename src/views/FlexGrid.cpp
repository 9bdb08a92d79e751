#include "FlexGrid.h"

FlexGrid::FlexGrid(QWidget *parent) : QTableWidget(parent) {}
