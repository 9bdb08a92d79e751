#pragma once
// The main window: one frame holding the Explorer windows, with the menus, the
// toolbar, the status bar and the file commands.

#include <QMainWindow>

class QMdiArea;

class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiMain(QWidget *parent = nullptr);
    QMdiArea *mdiArea() const { return mArea; }

private:
    QMdiArea *mArea;
};
