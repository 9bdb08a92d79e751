#pragma once
// The two node keys every Explorer window keeps, as the main window's commands
// read and clear them: the key of the node last selected in its tree, and the key
// of the log node whose log is open in its tabs. This is the one place where the
// main window reaches them.

#include <QString>

class frmExplorer;

QString SelectedNodeKey(const frmExplorer *explorer);
void SetSelectedNodeKey(frmExplorer *explorer, const QString &key);
QString OpenedLogKey(const frmExplorer *explorer);
void SetOpenedLogKey(frmExplorer *explorer, const QString &key);
