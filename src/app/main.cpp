// CorvexPro: the program's entry point.

#include "Main.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Main(QApplication::arguments().mid(1));
    return QApplication::exec();
}
