// Cut, paste and drag and drop of the tree's nodes: the Edit menu's Cut takes a
// node out of the tree, its Paste and a drop on a node copy or move the node's
// objects (basNodePaste), and files dragged from the desktop onto the tree are
// opened.
//
// A node drag starts when the left button goes down on a node with Shift alone
// (copy; the node is also opened) or Ctrl alone (move). It may end on this tree,
// on another Explorer window's tree, on the exposure calculator's grid, or
// anywhere else, where nothing happens.

#include "frmExplorer.h"

#include "AppError.h"
#include "ExplorerHost.h"
#include "NodeDrag.h"
#include "NodeKeys.h"
#include "ShellServices.h"
#include "TabSet.h"
#include "basNodePaste.h"
#include "basShownText.h"
#include "basStrings.h"
#include "clsFile.h"
#include "clsLog.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTreeWidgetItem>
#include <QUrl>

namespace {

// How long a paste or drop waits at most for the recalculations of what it copies.
constexpr int kPasteWaitMs = 10 * 60 * 1000;

// The local regular files of a drop, in the order of its list.
QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isFile())
            files.append(path);
    }
    return files;
}

} // namespace

void frmExplorer::ConnectNodeDragging()
{
    tvwTreeView->mouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint at) {
        return tvwTreeView_MouseDown(button, keys, at);
    };
    tvwTreeView->dragOver = [this](QDragMoveEvent *event, bool entering) { tvwTreeView_DragOver(event, entering); };
    tvwTreeView->dragDrop = [this](QDropEvent *event) { tvwTreeView_DragDrop(event); };
}

void frmExplorer::CutLog()
{
    QString k = Tag;
    QTreeWidgetItem *n = tvwTreeView->FindNode(k);
    if (!n)
        return;
    QTreeWidgetItem *parent = n->parent();
    QTreeWidgetItem *first = parent ? parent->child(0) : tvwTreeView->topLevelItem(0);
    QTreeWidgetItem *select = nullptr;
    QTreeWidgetItem *remove = n;
    if (first == n) {
        select = parent;
        // A parent left without children goes with its only child.
        if (parent && parent->childCount() == 1) {
            remove = parent;
            k = ExplorerTree::Key(parent);
            select = parent->parent();
        }
    } else {
        select = first;
    }

    // Selecting here opens nothing: the tabs keep showing what they showed.
    const bool wasFromCode = mBlnTreeFromCode;
    mBlnTreeFromCode = true;
    SelectNode(select);
    delete remove;
    mBlnTreeFromCode = wasFromCode;
    Tag = select ? ExplorerTree::Key(select) : QString();
}

bool frmExplorer::SittingOnValidNode(const QString &strPrevNode, const QString &strNewNode) const
{
    if (strPrevNode.isEmpty())
        return false;
    QString target = strNewNode;
    if (target.isEmpty()) {
        const QTreeWidgetItem *selected = SelectedNode();
        if (!selected)
            return false;
        target = ExplorerTree::Key(selected);
    }
    return IsValidPasteTarget(strPrevNode, target);
}

void frmExplorer::PasteNode(const QString &strPrevNode, const QString &strNewNode, bool blnCut)
{
    // A log being recalculated takes the answer's values when it comes. A copy
    // made before would keep the values from before: a copied node, and the logs
    // of a data set or file moved into a file, which takes copies of them (the
    // moved log itself would then lose the answer). The paste waits for it.
    if (!WaitForRecalculations(LogsOfNode(strPrevNode), kPasteWaitMs)) {
        const NodeObjects source = FindNodeObjects(strPrevNode);
        const QString name = source.log       ? source.log->Name
                             : source.dataSet ? source.dataSet->NameX
                             : source.file    ? source.file->ShortenedFileName()
                                              : QString();
        throw AppError(ErrPathFileAccess,
                       ReplaceIfPresent(LoadResStringEx(19045), QStringLiteral("^"), ShownName(name)));
    }
    if (!PasteNodeObjects(strPrevNode, strNewNode, blnCut))
        return;
    // Pasted copies carry no ids yet, and moved objects are keyed afresh.
    if (ExplorerHost *host = GetExplorerHost())
        host->AssignUniqueIDs();
}

bool frmExplorer::tvwTreeView_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint at)
{
    gObjDragNode.clear();
    QTreeWidgetItem *node = tvwTreeView->itemAt(at);

    if (Button == Qt::LeftButton) {
        if (!node)
            return false;
        const QString key = ExplorerTree::Key(node);
        gObjDragNode.tree = tvwTreeView;
        gObjDragNode.key = key;
        const Qt::KeyboardModifiers keys =
            Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (keys != Qt::ShiftModifier && keys != Qt::ControlModifier)
            return false;   // an ordinary click: the tree selects, the click opens
        if (IsLogNodeKey(key))
            gBlnDragFromExpCalc = tabLog->Tab() == eTabExpCalc;
        gBlnNodeDragPending = true;
        gBlnDragMove = keys == Qt::ControlModifier;
        if (keys == Qt::ShiftModifier) {
            SelectNode(node);
            tvwTreeView_NodeClick(node);
        }
        BeginNodeDrag(key);
        return true;
    }

    if (Button == Qt::RightButton) {
        // Taken now: opening the node may show a dialog (the protector of the
        // comparison tab, a log still loading), and the pointer goes to it.
        const QPoint clickedAt = tvwTreeView->viewport()->mapToGlobal(at);
        // The popup's commands act on the node clicked: the tree has the focus
        // while they are worked out and run, and opening a log leaves it there.
        tvwTreeView->setFocus(Qt::MouseFocusReason);
        SelectNode(node);
        if (node)
            tvwTreeView_NodeClick(node);
        if (ExplorerHost *host = GetExplorerHost())
            host->TreeViewPopUpMenu(clickedAt);
        return true;
    }
    return false;
}

void frmExplorer::BeginNodeDrag(const QString &key)
{
    // Opening the node may have shown a message; a button let go meanwhile
    // carries no drag.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    auto *data = new QMimeData;
    SetNodeDragData(*data, key);
    auto *drag = new QDrag(tvwTreeView);
    drag->setMimeData(data);
    // The node's picture and label travel with the pointer.
    if (QTreeWidgetItem *node = tvwTreeView->FindNode(key))
        drag->setPixmap(tvwTreeView->viewport()->grab(tvwTreeView->visualItemRect(node)));
    drag->exec(Qt::CopyAction | Qt::MoveAction, gBlnDragMove ? Qt::MoveAction : Qt::CopyAction);
}

void frmExplorer::tvwTreeView_DragOver(QDragMoveEvent *event, bool entering)
{
    const QMimeData *data = event->mimeData();
    // Files from the desktop are always taken, as copies.
    if (!droppedFiles(data).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    const QString source = DraggedNodeKey(data);
    if (source.isEmpty() || !gBlnNodeDragPending) {
        event->ignore();
        return;
    }
    QTreeWidgetItem *target = tvwTreeView->itemAt(event->position().toPoint());
    tvwTreeView->SetDropHighlight(target);
    // The dragged node itself shows the normal picture; letting go there changes nothing.
    const QString targetKey = ExplorerTree::Key(target);
    const bool valid = target && (targetKey == source || SittingOnValidNode(source, targetKey));
    event->setDropAction(gBlnDragMove ? Qt::MoveAction : Qt::CopyAction);
    // A drag that enters over empty space may still reach a node.
    if (valid || entering)
        event->accept();
    else
        event->ignore();
}

void frmExplorer::tvwTreeView_DragDrop(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QStringList files = droppedFiles(data);
    if (!files.isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (ExplorerHost *host = GetExplorerHost())
            for (qsizetype i = 0; i < files.size(); ++i)
                host->OpenFile(files.at(i), i == files.size() - 1);
        return;
    }

    const QString source = DraggedNodeKey(data);
    const QString target = ExplorerTree::Key(tvwTreeView->DropHighlight());
    const bool move = gBlnDragMove;
    if (!source.isEmpty() && !target.isEmpty() && gObjDragNode.key == source) {
        event->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
        // A node dropped copies or moves its logs as they are shown, an entry
        // being typed into one of them included.
        ExplorerHost *host = GetExplorerHost();
        if (SittingOnValidNode(source, target) && (!host || host->StoreEntriesBeingTyped())) {
            try {
                PasteNode(source, target, move);
            } catch (const AppError &e) {
                ShowMessage(e.text(), MsgCritical, QString());
            }
            RebuildExplorerTrees();
        }
    } else {
        event->ignore();
    }

    tvwTreeView->SetDropHighlight(nullptr);
    NodeDropped();
    EnableMenusAndButtons(-1);
}
