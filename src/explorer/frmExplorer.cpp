#include "frmExplorer.h"

frmExplorer::frmExplorer(QWidget *parent) : QWidget(parent) {}

void frmExplorer::RebuildTree() {}
