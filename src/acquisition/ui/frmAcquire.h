#pragma once
// The download options dialog: during a download the user picks which of the
// instrument's logs to fetch and, depending on the instrument family, whether to
// fetch octave data too or which exchange rate the logs use. The dialog talks to
// no instrument; it lays itself out for its mode and keeps the choices.
//
// Use, in this order (RunAcquireDialog below does all of it):
//   1. one mode operation (setOldNimbet, setGradwell, ...);
//   2. fill the controls through the accessors: the first accessor call loads the
//      dialog, which lays it out once for the mode set at that moment;
//   3. exec() it; 4. read gBlnCancel, gIntExchange, gIntCriterion and the controls;
//   5. unload() it (or let it go out of scope).
// A frmAcquire serves one download: once unloaded it is not loaded again; the
// next download makes a new one, so each starts from the defaults.

#include "DownloadUi.h"

#include <QDialog>
#include <QtGlobal>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;

namespace Ui {
class frmAcquire;
}

class frmAcquire : public QDialog {
    Q_OBJECT

public:
    explicit frmAcquire(QWidget *parent = nullptr);
    ~frmAcquire() override;

    // Modes. Call one before the dialog loads; a later call changes what OK
    // stores but not the layout.
    void setOldNimbet();                 // 0: log list and exchange-rate frame
    void setGradwell(bool blnOctaves);   // 1: log list and the octave box (enabled and ticked when blnOctaves)
    void setMarlet();                    // 2: log list only
    void setNewNimbet();                 // 2: log list only
    void setExchRate();                  // 100: exchange-rate frame only
    void setCriterion();                 // 101: criterion frame only

    // The controls the caller fills before showing the dialog and reads after it
    // closes. Each loads the dialog first if it is not loaded yet.
    QLabel *lblInsType();
    QLabel *lblInsSerial();
    QListWidget *lstLocs();
    QCheckBox *chkSelectAll();
    QCheckBox *chkOctaves();

    // Loads the dialog (icon, captions, defaults, layout for the mode) unless it
    // is loaded already. Showing it loads it too.
    void load();
    bool isLoaded() const { return m_loaded; }

    // Hides the dialog for good, as the program does at the end of a download.
    // Leaves gBlnCancel as it is; the results and controls stay readable.
    void unload();

    // Puts the dialog in the middle of the screen it is on.
    void centreOnScreen();

    // Results, set when the dialog loads and by OK, Cancel and closing.
    bool gBlnCancel = false;    // the user cancelled (Cancel, Escape or the close box)
    qint16 gIntExchange = 3;    // 3, 4 or 5 dB (stored by OK in modes 0 and 100)
    qint16 gIntCriterion = 90;  // 75, 80, 85 or 90 (stored by OK in mode 101)

    void setVisible(bool visible) override;

public slots:
    // Escape and the close box end here: both count as Cancel.
    void reject() override;

private slots:
    void chkSelectAll_Toggled(bool checked);
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void layOutForMode();
    int twipsX(int twips) const;
    int twipsY(int twips) const;

    std::unique_ptr<Ui::frmAcquire> ui;
    qint16 m_mode = AcquireRequest::LogListOnly;
    bool m_octaves = false;
    bool m_loaded = false;
};

// Serves a family download: sets the dialog's mode from the request, fills in the
// instrument's name, serial number and logs (every entry selected, "Select All"
// ticked), shows the dialog modally in the middle of the screen, reads the choices
// back and unloads it. A mode other than the five of AcquireRequest is taken as the
// log list alone. Inside a DownloadUi implementation call it as ::RunAcquireDialog,
// since the member of the same name hides it.
AcquireResult RunAcquireDialog(const AcquireRequest &request, QWidget *parent = nullptr);
