#pragma once
// The Explorer window: the tree of open files, data sets and logs on the left,
// the tabs of the opened log on the right. Any number may be open; each keeps its
// own selection, opened log and copy of the options.

#include <QWidget>

class frmExplorer : public QWidget {
    Q_OBJECT
public:
    explicit frmExplorer(QWidget *parent = nullptr);

    // Builds the tree again from the open files.
    void RebuildTree();
};
