#pragma once
// One chart font setting: a name and a size in points.

#include <QString>

class clsFont {
public:
    QString Name;
    float Size = 0;

    void Copy(const clsFont &objFont)
    {
        Name = objFont.Name;
        Size = objFont.Size;
    }
};
