#pragma once
// The interval list and the zoom lists of an Explorer window: one line per
// interval of a log, made when the line is drawn (IntervalLines), so a list of a
// long log holds no item nor text per line. Single selection; the current row is
// the chosen line, as in a list of items.

#include "basSelections.h"

#include <QListView>

#include <memory>

class clsLog;
class IntervalLinesModel;

class IntervalList : public QListView {
    Q_OBJECT
public:
    explicit IntervalList(QWidget *parent = nullptr);

    // Shows the lines of the log's intervals as they are now; none without a log.
    // No line is current afterwards.
    void SetLog(const clsLog *log);
    // The same with lines already taken (lists of one log share them).
    void SetLines(std::shared_ptr<const IntervalLines> lines);
    int count() const;
    // Line `row` (from 0); "" outside the list.
    QString text(int row) const;
    // The first row showing `line`, or -1.
    int findLine(const QString &line) const;
    // The current line's row, or -1.
    int currentRow() const;
    // Makes the row current and selects it alone; -1 leaves no line current.
    void setCurrentRow(int row);
    QString currentText() const { return text(currentRow()); }

signals:
    void currentRowChanged(int row);

private:
    IntervalLinesModel *mModel;
};
