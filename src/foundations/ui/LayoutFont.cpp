#include "LayoutFont.h"

#include <QApplication>

QFont LayoutFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    return font;
}

void ApplyLayoutFont()
{
    QApplication::setFont(LayoutFont());
}
