#pragma once
// The drag and cut state of the Explorer trees, one for the whole program: a node
// dragged in one Explorer window's tree may be dropped on another window's tree,
// or on the exposure calculator's grid, which reads the same state.
//
// A dragged node travels as its key under kNodeKeyMimeType (NodeKeys.h), with
// the id of the process it comes from beside it: a drop from another running
// copy of the program names files this one does not have open and is not taken.
// A node copied with Edit > Copy or Cut goes on the clipboard the same way.

#include <QPointer>
#include <QString>

class QMimeData;
class QTreeWidget;

// The node last pressed for a drag: the tree it was pressed in and its key. The
// trees are rebuilt whole after every change, so the node is named by its key.
struct DragNode {
    QPointer<QTreeWidget> tree;
    QString key;
    bool isSet() const { return !key.isEmpty(); }
    void clear()
    {
        tree.clear();
        key.clear();
    }
};

extern DragNode gObjDragNode;
// A node drag started in a tree and has not been dropped on a tree or on the
// exposure calculator's grid yet.
extern bool gBlnNodeDragPending;
// The drag of a log node started while its window showed the exposure calculator.
extern bool gBlnDragFromExpCalc;
// The node waiting for the Edit menu's Paste was cut (the paste moves it) rather
// than copied. Set only by Edit > Cut and Edit > Copy.
extern bool gBlnCut;
// The drag under way moves its node (Ctrl) rather than copies it (Shift). Kept
// apart from gBlnCut: a drag let go outside every tree must not turn the next
// menu paste of a copied node into a move.
extern bool gBlnDragMove;

// A drop on a tree or on the exposure calculator's grid ends the drag: the
// dragged node, the pending and exposure-calculator flags and the move flag
// are cleared (the Edit menu's cut flag stays).
void NodeDropped();
// Clears the whole state (a new main window, tests).
void ResetNodeDragState();

// Puts a dragged or copied node's key (and this process's id) into drag or
// clipboard data.
void SetNodeDragData(QMimeData &data, const QString &key);
// The key a dragged or copied node's data carries; "" when the data is no node
// of this program run.
QString DraggedNodeKey(const QMimeData *data);
