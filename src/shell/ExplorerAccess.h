#pragma once
// The two node keys every Explorer window keeps, as the main window's commands
// read and clear them: the key of the node last selected in its tree, and the key
// of the log node whose log is open in its tabs. This is the one place where the
// main window reaches them, and the window's focused control, which decides what
// Cut, Copy and Paste act on.

#include <QString>

class frmExplorer;

QString SelectedNodeKey(const frmExplorer *explorer);
void SetSelectedNodeKey(frmExplorer *explorer, const QString &key);
QString OpenedLogKey(const frmExplorer *explorer);
void SetOpenedLogKey(frmExplorer *explorer, const QString &key);

// The design name of the window's control that has (or last had) the focus
// ("tvwTreeView", "tabLog", "chaTab", "grdTable", "grdDose", ...); the inner
// widgets of a chart, grid or tab strip count as their control. "" when no
// control of the window has had the focus.
QString ActiveControlName(const frmExplorer *explorer);
