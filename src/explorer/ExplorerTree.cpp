#include "ExplorerTree.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace {

// Hands the typed label to the tree's afterLabelEdit instead of writing it.
class LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(ExplorerTree *tree) : QStyledItemDelegate(tree), mTree(tree) {}

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        QTreeWidgetItem *item = mTree->itemFromIndex(index);
        if (item && mTree->labelEditText)
            editor->setProperty("text", mTree->labelEditText(item));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QTreeWidgetItem *item = mTree->itemFromIndex(index);
        const QString text = editor->property("text").toString();
        if (!item || !mTree->afterLabelEdit || mTree->afterLabelEdit(item, text))
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    ExplorerTree *mTree;
};

} // namespace

ExplorerTree::ExplorerTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // The one column is as wide as its longest caption, so a caption wider than
    // the pane scrolls sideways instead of being cut short.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new LabelDelegate(this));
    setRootIsDecorated(true);
    // Drags start from the window's own code; drops are the window's to judge.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The right button opens the window's popup menu, as it is pressed.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QString ExplorerTree::Key(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

QString ExplorerTree::ImageKey(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ImageRole).toString() : QString();
}

void ExplorerTree::SetImage(QTreeWidgetItem *item, const QString &imageKey)
{
    if (!item)
        return;
    item->setData(0, ImageRole, imageKey);
    item->setIcon(0, TreeImage(imageKey));
}

QTreeWidgetItem *ExplorerTree::FindNode(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<ExplorerTree *>(this)); *it; ++it)
        if (Key(*it) == key)
            return *it;
    return nullptr;
}

QList<QTreeWidgetItem *> ExplorerTree::Nodes() const
{
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(const_cast<ExplorerTree *>(this)); *it; ++it)
        nodes.append(*it);
    return nodes;
}

void ExplorerTree::StartLabelEdit()
{
    if (QTreeWidgetItem *item = currentItem())
        editItem(item, 0);
}

void ExplorerTree::keyPressEvent(QKeyEvent *event)
{
    if (keyDown && state() != QAbstractItemView::EditingState)
        keyDown(event->key());
    QTreeWidget::keyPressEvent(event);
}

void ExplorerTree::mousePressEvent(QMouseEvent *event)
{
    if (mouseDown && mouseDown(event->button(), event->modifiers(), event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void ExplorerTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (dragOver)
        dragOver(event, true);
    else
        event->ignore();
}

void ExplorerTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (dragOver)
        dragOver(event, false);
    else
        event->ignore();
}

void ExplorerTree::dragLeaveEvent(QDragLeaveEvent *event)
{
    SetDropHighlight(nullptr);
    event->accept();
}

void ExplorerTree::dropEvent(QDropEvent *event)
{
    if (dragDrop)
        dragDrop(event);
    else
        event->ignore();
    SetDropHighlight(nullptr);
}

QTreeWidgetItem *ExplorerTree::DropHighlight() const
{
    return FindNode(mDropHighlightKey);
}

void ExplorerTree::SetDropHighlight(QTreeWidgetItem *node)
{
    const QString key = Key(node);
    if (key == mDropHighlightKey)
        return;
    if (QTreeWidgetItem *old = DropHighlight()) {
        old->setData(0, Qt::BackgroundRole, QVariant());
        old->setData(0, Qt::ForegroundRole, QVariant());
    }
    mDropHighlightKey = key;
    if (node) {
        node->setBackground(0, palette().brush(QPalette::Highlight));
        node->setForeground(0, palette().brush(QPalette::HighlightedText));
    }
}

bool ExplorerTree::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Only the label edits ask the window; other triggers (none here) pass.
    if (trigger != QAbstractItemView::NoEditTriggers && beforeLabelEdit && !beforeLabelEdit())
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

QIcon TreeImage(const QString &imageKey)
{
    static QHash<QString, QIcon> images;
    auto found = images.constFind(imageKey);
    if (found != images.constEnd())
        return *found;
    const QIcon icon(QStringLiteral(":/pictures/tree/") + imageKey.toLower() + QStringLiteral(".png"));
    images.insert(imageKey, icon);
    return icon;
}
