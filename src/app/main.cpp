// CorvexPro: the program's entry point.

#include "Main.h"

#include "CorvexApplication.h"

#include <QTimer>

int main(int argc, char **argv)
{
    // Its notify keeps an exception from any handler inside the program.
    CorvexApplication app(argc, argv);
    // Ties the program's windows to its desktop entry (icon, name in the panel).
    QGuiApplication::setDesktopFileName(QStringLiteral("corvexpro"));
    Main(QApplication::arguments().mid(1));
    // Checks of an installed copy start it, see it reach its first Explorer
    // window (with the files named opened) and let it leave at once.
    if (qEnvironmentVariableIsSet("CORVEXPRO_QUIT_WHEN_SHOWN"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
