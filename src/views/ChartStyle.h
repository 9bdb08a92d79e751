#pragma once
// The program's chart house style, shared by every chart it draws: the two
// palettes the first four series are filled from, and how a chart font setting
// of a log's display options is applied to a part of a chart.

class ChartControl;
class clsFont;
struct ChartFont;

// Fills the first four series of the chart (fewer when it has fewer) from one of
// two palettes; later series keep the chart's own colours.
//   series   blnFlag True     blnFlag False
//   1        (0, 0, 255)      (0, 0, 255)
//   2        (54, 188, 232)   (96, 0, 128)
//   3        (96, 0, 128)     (128, 5, 5)
//   4        (10, 128, 10)    (10, 128, 10)
void SetChartSeriesColours(ChartControl &chart, bool blnFlag);

// A font setting applied to a chart part: its name only when one is set (the
// chart keeps its own face otherwise), its size always.
void ApplyChartFont(ChartFont &target, const clsFont &setting);
