// CorvexPro: the program's entry point.

#include "Main.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Ties the program's windows to its desktop entry (icon, name in the panel).
    QGuiApplication::setDesktopFileName(QStringLiteral("corvexpro"));
    Main(QApplication::arguments().mid(1));
    return QApplication::exec();
}
