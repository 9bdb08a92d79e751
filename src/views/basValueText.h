#pragma once
// The texts of the cumulative summaries (the Cumulative Data panel, the summary
// table, the report): a value is shown only when the log can show its parameter
// on the cumulative chart of its channel, and a value of 0 shows as nothing: a
// figure held as 0 is one not worked out (a zoom not recalculated, every
// interval left out), a dose as much as a level.

#include "clsLogOptions.h"
#include "clsValue.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class clsInsData;
class clsLog;

// The value's text (in its own format, the value in use) when `parameter` is
// plottable on the cumulative chart of `channel`; no text at all when it is not.
std::optional<QString> PlottableValueText(const clsLogOptions &options, qint16 channel, qint16 parameter,
                                          const clsValue &value);

// A value with its unit in `pattern` ("##0.0 dB", "##0.0 %": the number's
// pattern, a space and the unit), the value in use:
// above 1000 the number shows in whole units, as a value shown in its own
// format does in the panels and tables, so one value has one text everywhere.
QString ValueWithUnitText(const clsValue &value, const QString &pattern);

// The text of a value label of the summary panel: empty where the parameter is
// not plottable (by the options views read, ViewOptions), and for channel 2
// empty whenever the log has no channel B.
QString CumulativeValueText(const clsLog &log, qint16 channel, qint16 parameter, const clsValue &value);

// The text of Ln slot 1 to 10 in the panel's Ln list, "(L10) 88.2", at `band`:
// empty unless the slot holds a valid cumulative value that the log may show.
// The Tavera meters report their Ln values without those tests.
QString CumulativeLnText(const clsLog &log, qint16 slot, qint16 band, bool taveraFamily);

// The text of a figure of a log held outside a clsValue (a level, a dose, a
// TWA the protector comparison or a summary works out), as a value's own
// text is: in `pattern`, none (empty) for 0, a figure not worked out.
QString FigureText(float figure, const QString &pattern = QStringLiteral("##0.0"));

// The time-weighted average over 8 hours: empty when exactly 0, else "##0.0".
QString TWA8Text(float twa8);

// The location code of a log as the panel shows it: "N@W" for noise at work,
// "Env" for environmental, any other text as it stands.
QString LocationModeText(const QString &locationType);

// "Instrument: Model TK257, Serial 12345, Firmware 1.06"; an instrument that
// reported no firmware version (0) gets no firmware part.
QString InstrumentCaption(const QString &insName, const QString &insSerial, float firmwareVersion);

// The model a log was measured with and its firmware, as the panel, the print
// and the reports name them: the log's own, which it keeps when pasted into a
// data set of the same serial but another model; its data set's where the log
// names none.
QString LogModelName(const clsLog &log, const clsInsData &dataSet);
float LogFirmwareVersion(const clsLog &log, const clsInsData &dataSet);
