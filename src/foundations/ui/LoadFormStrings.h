#pragma once
// Window designs hold captions as a string-table id, a dash and a reminder text
// ("5066-Exposure Time"); when a window loads, the real texts are put in place.

#include <QString>

class QWidget;

// Replaces the design captions of the window and of its buttons, labels, option
// buttons, group boxes, check boxes (caption and tooltip), menus and actions
// (caption) and tab pages (tab caption). Other widgets keep their texts.
void LoadFormStrings(QWidget *window);

// One design caption: the text of the id before the first "-" when that part is a
// whole number, else the text unchanged. An id beyond 16 bits raises error 6.
QString ConvertDesignCaption(const QString &caption);
