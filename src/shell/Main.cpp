#include "Main.h"

#include "basSoftwareByFirm.h"
#include "frmExplorer.h"
#include "mdiMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>

void Main(const QStringList &arguments)
{
    Q_UNUSED(arguments);
    InitFirm();
    auto *main = new mdiMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->setWindowTitle(gStrProductTitle);
    main->mdiArea()->addSubWindow(new frmExplorer)->showMaximized();
    main->showMaximized();
}
