#pragma once
// The splash window shown while the program starts: the program's picture with
// its name, version and company.

#include <QWidget>
#include <vector>

class QLabel;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    // The pictures of the window; the first is the splash picture.
    std::vector<QLabel *> picSplash;
};

// Loads the splash window, sizes it to its picture, centres it on the screen and
// shows it at once. The caller closes it.
frmSplash *ShowSplash();
