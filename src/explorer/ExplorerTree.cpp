#include "ExplorerTree.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace {

// Hands the typed label to the tree's afterLabelEdit instead of writing it. Each
// editor keeps what its edit was opened on, and ends once: an editor that Qt
// commits again (a rebuilt tree, a moved selection, a lost focus after Enter)
// hands nothing more over.
class LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(ExplorerTree *tree) : QStyledItemDelegate(tree), mTree(tree) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (!editor)
            return nullptr;
        QTreeWidgetItem *item = mTree->itemFromIndex(index);
        Edit edit;
        if (item && mTree->labelEditStart)
            edit.opened = mTree->labelEditStart(item);
        else
            edit.opened.text = index.data(Qt::DisplayRole).toString();
        mEdits.insert(editor, edit);
        connect(editor, &QObject::destroyed, const_cast<LabelDelegate *>(this),
                [this, editor] { mEdits.remove(editor); });
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor starts with the text its edit opened with; a change of the
        // node's data while it is open leaves what is being typed alone.
        const auto edit = mEdits.find(editor);
        if (edit == mEdits.end()) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        if (edit->filled)
            return;
        edit->filled = true;
        editor->setProperty("text", edit->opened.text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto edit = mEdits.find(editor);
        if (edit == mEdits.end() || edit->ended)
            return;
        edit->ended = true;
        const ExplorerTree::LabelEdit opened = edit->opened;
        QTreeWidgetItem *item = mTree->itemFromIndex(index);
        const QString text = editor->property("text").toString();
        if (!item || !mTree->afterLabelEdit || mTree->afterLabelEdit(item, opened, text))
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    struct Edit {
        ExplorerTree::LabelEdit opened;
        bool filled = false;
        bool ended = false;
    };
    ExplorerTree *mTree;
    mutable QHash<const QWidget *, Edit> mEdits;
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

void ExplorerTree::EndLabelEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    const QPointer<QWidget> editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    // The rename may have rebuilt the tree, closing the editor already.
    if (editor && state() == QAbstractItemView::EditingState)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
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
    // Only the label edits ask the window. A new current node is no edit here,
    // but Qt learns from it that a rename a second click began on the node before
    // is off (it would open on the new node once the double-click time is over,
    // the old one perhaps deleted meanwhile): it always passes.
    if (trigger != QAbstractItemView::NoEditTriggers && trigger != QAbstractItemView::CurrentChanged
        && beforeLabelEdit && !beforeLabelEdit())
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
