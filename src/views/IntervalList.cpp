/*
 * Serves the interval lines to a list view through a small model that reads each line from a
 * shared IntervalLines object only when the view asks for it. Showing another log swaps that one
 * pointer inside a model reset. IntervalList forwards its list-style calls (count, text, findLine,
 * current row) to that object. It turns the selection model's current-row change into a plain row
 * number, -1 when no line is current.
 */
#include "IntervalList.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>

class IntervalLinesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setLines(std::shared_ptr<const IntervalLines> lines)
    {
        beginResetModel();
        // A null set becomes an empty one, so lines() and rowCount never dereference null.
        mLines = lines ? std::move(lines) : std::make_shared<const IntervalLines>();
        endResetModel();
    }
    const IntervalLines &lines() const { return *mLines; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat list: only the invisible root has rows.
        return parent.isValid() ? 0 : int(mLines->count());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Roles other than display and edit get no value, so styling stays the view's default.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return mLines->line(index.row());
    }

private:
    std::shared_ptr<const IntervalLines> mLines = std::make_shared<const IntervalLines>();
};

IntervalList::IntervalList(QWidget *parent) : QListView(parent), mModel(new IntervalLinesModel(this))
{
    setModel(mModel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // This must follow setModel, because setModel gives the view a new selection model and a
    // connection made earlier would never fire.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
}

void IntervalList::SetLog(const clsLog *log)
{
    SetLines(log ? std::make_shared<const IntervalLines>(*log) : nullptr);
}

void IntervalList::SetLines(std::shared_ptr<const IntervalLines> lines)
{
    mModel->setLines(std::move(lines));
}

int IntervalList::count() const
{
    return mModel->rowCount();
}

QString IntervalList::text(int row) const
{
    return mModel->lines().line(row);
}

int IntervalList::findLine(const QString &line) const
{
    return mModel->lines().indexOf(line);
}

int IntervalList::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void IntervalList::setCurrentRow(int row)
{
    // Rows outside 0..count()-1, -1 included, become an invalid index, and Clear then leaves no
    // line current or selected.
    const QModelIndex index = row >= 0 && row < count() ? mModel->index(row) : QModelIndex();
    selectionModel()->setCurrentIndex(index, index.isValid() ? QItemSelectionModel::ClearAndSelect
                                                             : QItemSelectionModel::Clear);
}
