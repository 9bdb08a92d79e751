#pragma once
// The tree of an Explorer window (tvwTreeView): one item per file, data set,
// log list and log, each carrying its node key and the key of its picture.
// Labels are edited in place; the window decides whether an edit may start and
// whether the typed text is kept (BeforeLabelEdit / AfterLabelEdit). The window
// also takes the mouse presses that start node drags and open the popup menu,
// and the drags and drops over the tree (nodes, and files from the desktop).

#include <QIcon>
#include <QString>
#include <QTreeWidget>
#include <functional>
#include <memory>

class ExplorerTree : public QTreeWidget {
    Q_OBJECT
public:
    // The data roles of an item: its node key and the key of its picture.
    static constexpr int KeyRole = Qt::UserRole + 1;
    static constexpr int ImageRole = Qt::UserRole + 2;

    explicit ExplorerTree(QWidget *parent = nullptr);

    // Key of the node whose log is open in the window's tabs; "" when none.
    QString Tag;

    static QString Key(const QTreeWidgetItem *item);
    static QString ImageKey(const QTreeWidgetItem *item);
    // Sets the item's picture by its key in the tree's pictures (imlTree).
    static void SetImage(QTreeWidgetItem *item, const QString &imageKey);

    // The item with a key, or nullptr.
    QTreeWidgetItem *FindNode(const QString &key) const;
    // Every item in the order the tree was built (depth first, parents first).
    QList<QTreeWidgetItem *> Nodes() const;

    // Starts editing the selected node's label, when the window allows it.
    void StartLabelEdit();
    // Ends an edit of a label that is open, as Enter would: the text typed is
    // handed to afterLabelEdit. Nothing happens when no edit is open.
    void EndLabelEdit();

    // What an edit of a label was opened on: the text it started with and the
    // object its node named then (none when the window names none). The edit
    // keeps them whatever happens to the tree and the objects meanwhile.
    struct LabelEdit {
        QString text;
        std::weak_ptr<const void> object;
    };

    // Asked before an edit starts: True lets it start.
    std::function<bool()> beforeLabelEdit;
    // Asked as an edit opens: its text and object (unset: the node's caption, no object).
    std::function<LabelEdit(QTreeWidgetItem *item)> labelEditStart;
    // Asked once, when the edit ends, with what it was opened on and the text
    // in the editor then: True keeps the text as the label; False leaves the
    // label as the handler made it.
    std::function<bool(QTreeWidgetItem *item, const LabelEdit &opened, const QString &newString)> afterLabelEdit;

    // A key pressed on the tree (before the tree's own handling).
    std::function<void(int key)> keyDown;

    // A mouse button pressed at a point of the tree's viewport: True when the
    // window took the press (the tree's own handling of it is skipped).
    std::function<bool(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)> mouseDown;
    // A drag entering (entering True) or moving over the tree: the handler
    // accepts or ignores the event. A drop: the handler takes it.
    std::function<void(QDragMoveEvent *event, bool entering)> dragOver;
    std::function<void(QDropEvent *event)> dragDrop;

    // The node a drag would drop on, shown highlighted; nullptr for none.
    QTreeWidgetItem *DropHighlight() const;
    void SetDropHighlight(QTreeWidgetItem *node);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    QString mDropHighlightKey;
};

// The pictures of the tree, keyed "FILE", "INSTRUMENT", "FILEOPEN", "FILECLOSE", "NOENTRY".
QIcon TreeImage(const QString &imageKey);
