/*
 * Styles a chart in the program's house manner: the flag picks one of two fixed four-colour
 * palettes, which fill the first series' fill colours, and a font setting's name (when it has one)
 * and size are copied into a chart font.
 */
#include "ChartStyle.h"

#include "ChartControl.h"
#include "clsFont.h"

#include <algorithm>

void SetChartSeriesColours(ChartControl &chart, bool blnFlag)
{
    static const QColor kPaletteTrue[] = {QColor(0, 0, 255), QColor(54, 188, 232), QColor(96, 0, 128),
                                          QColor(10, 128, 10)};
    static const QColor kPaletteFalse[] = {QColor(0, 0, 255), QColor(96, 0, 128), QColor(128, 5, 5),
                                           QColor(10, 128, 10)};
    const QColor *palette = blnFlag ? kPaletteTrue : kPaletteFalse;
    // Capped at four because each palette has four entries; a chart of 2 columns takes only
    // palette[0] and palette[1].
    const int count = std::min(chart.ColumnCount(), 4);
    for (int i = 1; i <= count; ++i)
        chart.Series(i).FillColor = palette[i - 1];
}

void ApplyChartFont(ChartFont &target, const clsFont &setting)
{
    if (!setting.Name.isEmpty())
        target.Name = setting.Name;
    target.Size = setting.Size;
}
