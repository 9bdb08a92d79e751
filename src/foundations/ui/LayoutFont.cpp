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
    // A desktop's platform theme may set its own font on the application once
    // the event loop runs, or whenever the user changes the desktop's font; the
    // layout would then be cut as if no font had been chosen. The layout's font
    // is put back each time, after the theme has done (a queued call, so that no
    // change is made in the middle of another's delivery).
    static QMetaObject::Connection keeper;
    if (!keeper && qApp)
        keeper = QObject::connect(
            qApp, &QGuiApplication::fontChanged, qApp,
            [] {
                if (QApplication::font() != LayoutFont())
                    QApplication::setFont(LayoutFont());
            },
            Qt::QueuedConnection);
}
