// The Explorer tree: building it from the open files while keeping the window's
// expanded nodes and opened log, what a click on a node does, renaming in place
// and deleting.

#include "frmExplorer.h"

#include "AppError.h"
#include "ExplorerHost.h"
#include "IntervalList.h"
#include "IntervalTableModel.h"
#include "NodeKeys.h"
#include "ShellServices.h"
#include "TabSet.h"
#include "basShownText.h"
#include "basStrings.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QTreeWidgetItem>
#include <vector>

namespace {

const QString kFileImage = QStringLiteral("FILE");
const QString kInstrumentImage = QStringLiteral("INSTRUMENT");
const QString kOpenImage = QStringLiteral("FILEOPEN");
const QString kClosedImage = QStringLiteral("FILECLOSE");

// The three log lists of a data set, in the order the tree shows them.
struct LogList {
    QChar listTag;
    QChar logTag;
    LogCollection clsInsData::*logs;
    bool clsInsData::*expanded;
    qint32 caption;
};
const LogList kLogLists[] = {
    {NodeTag::BroadbandList, NodeTag::Broadband, &clsInsData::Locations, &clsInsData::ExpandedL, 4521},
    {NodeTag::OctaveList, NodeTag::Octave, &clsInsData::Octaves, &clsInsData::ExpandedO, 4522},
    {NodeTag::ThirdOctaveList, NodeTag::ThirdOctave, &clsInsData::ThirdOctaves, &clsInsData::ExpandedT, 4527},
};

bool isKnownTag(QChar tag)
{
    for (QChar t : {NodeTag::File, NodeTag::DataSet, NodeTag::BroadbandList, NodeTag::Broadband, NodeTag::OctaveList,
                    NodeTag::Octave, NodeTag::ThirdOctaveList, NodeTag::ThirdOctave})
        if (tag == t)
            return true;
    return false;
}

QTreeWidgetItem *addNode(ExplorerTree *tree, QTreeWidgetItem *parent, const QString &key, const QString &text,
                         const QString &image)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, ExplorerTree::KeyRole, key);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    ExplorerTree::SetImage(node, image);
    return node;
}

// The object a node names and its name as the tree shows it: a file's name
// without its folder, a data set's name without the serial (and file) its
// caption adds, a log's name; none for a log list, or for a node whose object
// has gone.
struct NamedObject {
    std::shared_ptr<const void> object;
    QString name;
    NodeObjects found;   // the node's file, data set and log
};

NamedObject NamedObjectOfNode(const QString &key)
{
    bool complete = false;
    const NodeObjects found = FindNodeObjects(key, &complete);
    if (!complete)
        return {};
    const QChar tag = NodeKeyTag(key);
    if (tag == NodeTag::File && found.file)
        return {found.file, found.file->ShortenedFileName(), found};
    if (tag == NodeTag::DataSet && found.dataSet)
        return {found.dataSet, ShownName(found.dataSet->NameX), found};
    if (IsLogNodeKey(key) && found.log)
        return {found.log, ShownName(found.log->Name), found};
    return {};
}

} // namespace

int FileTreeGroup(const clsFile &file)
{
    const QString e = file.FileName.right(4).toLower();
    if (!file.IsOldStyle()) {
        if (e == QLatin1String(".xml"))
            return 1;
        return e == QLatin1String(".hwp") ? 2 : 3;
    }
    if (e == QLatin1String(".log"))
        return 4;
    if (e == QLatin1String(".hw2"))
        return 5;
    return e == QLatin1String(".hw4") ? 6 : 7;
}

QString frmExplorer::DataSetNodeText(const clsInsData &objInsData, const clsFile &objFile) const
{
    QString text =
        ShownName(objInsData.NameX) + QStringLiteral(" [") + ShownName(objInsData.InsSerial) + QStringLiteral("]");
    if (mObjOptions->FilesOnTreeView == clsOptions::eDisplayFilesBesideLogNames)
        text += QStringLiteral(" (") + objFile.ShortenedFileName() + QStringLiteral(")");
    return text;
}

void frmExplorer::RebuildTree()
{
    // The expanded and opened marks travel from the old tree to the new one on
    // the shared objects; every rebuild starts them afresh.
    for (const auto &f : gColFiles) {
        f.item->Expanded = false;
        for (const auto &d : f.item->InstrumentDatas) {
            clsInsData &dataSet = *d.item;
            dataSet.Expanded = dataSet.ExpandedL = dataSet.ExpandedO = dataSet.ExpandedT = false;
            for (const LogList &list : kLogLists)
                for (const auto &l : dataSet.*(list.logs))
                    l.item->Selected = false;
        }
    }

    // The node selected stays selected, found again by its key.
    const QString selectedKey = ExplorerTree::Key(SelectedNode());
    // A node whose object has gone since (closed, deleted, cut) marks nothing.
    for (QTreeWidgetItem *node : tvwTreeView->Nodes()) {
        const QString key = ExplorerTree::Key(node);
        const QChar tag = NodeKeyTag(key);
        if (node->isExpanded() && (tag == NodeTag::File || tag == NodeTag::DataSet || IsLogListNodeKey(key))) {
            const NodeObjects found = FindNodeObjects(key);
            if (found.file)
                found.file->Expanded = true;
            if (found.dataSet) {
                if (tag == NodeTag::DataSet)
                    found.dataSet->Expanded = true;
                for (const LogList &list : kLogLists)
                    if (tag == list.listTag)
                        (*found.dataSet).*(list.expanded) = true;
            }
        }
        if (IsLogNodeKey(key) && ExplorerTree::ImageKey(node) == kOpenImage) {
            if (const NodeObjects found = FindNodeObjects(key); found.log)
                found.log->Selected = true;
        }
    }

    mBlnTreeFromCode = true;
    tvwTreeView->clear();
    const bool fileNodes = mObjOptions->FilesOnTreeView == clsOptions::eDisplayFilesAsNodes;
    // Expansion is applied once the children are in.
    std::vector<std::pair<QTreeWidgetItem *, bool>> expansion;
    QTreeWidgetItem *opened = nullptr;
    for (int group = 1; group <= 7; ++group) {
        for (const auto &f : gColFiles) {
            const clsFile &file = *f.item;
            if (FileTreeGroup(file) != group)
                continue;
            QTreeWidgetItem *fileNode = nullptr;
            if (fileNodes) {
                fileNode = addNode(tvwTreeView, nullptr, FileNodeKey(file.FileId), file.ShortenedFileName(), kFileImage);
                expansion.emplace_back(fileNode, file.Expanded);
            }
            for (const auto &d : file.InstrumentDatas) {
                const clsInsData &dataSet = *d.item;
                QTreeWidgetItem *dataSetNode = addNode(tvwTreeView, fileNode,
                                                       DataSetNodeKey(dataSet.InsDataId, file.FileId),
                                                       DataSetNodeText(dataSet, file), kInstrumentImage);
                expansion.emplace_back(dataSetNode, dataSet.Expanded);
                for (const LogList &list : kLogLists) {
                    const LogCollection &logs = dataSet.*(list.logs);
                    if (logs.isEmpty())
                        continue;
                    QTreeWidgetItem *listNode =
                        addNode(tvwTreeView, dataSetNode, LogListNodeKey(list.listTag, dataSet.InsDataId, file.FileId),
                                LoadResStringEx(list.caption), kClosedImage);
                    expansion.emplace_back(listNode, dataSet.*(list.expanded));
                    for (const auto &l : logs) {
                        const clsLog &log = *l.item;
                        QTreeWidgetItem *logNode =
                            addNode(tvwTreeView, listNode,
                                    LogNodeKey(list.logTag, log.LogId, dataSet.InsDataId, file.FileId),
                                    ShownName(log.Name),
                                    log.Selected ? kOpenImage : kClosedImage);
                        if (log.Selected)
                            opened = logNode;
                    }
                }
            }
        }
    }
    for (const auto &[node, expanded] : expansion)
        node->setExpanded(expanded);
    // The node selected before is selected again (a rename rebuilds the trees
    // as it ends, and keys typed on go on from the node renamed); where it has
    // gone, the log open in this window.
    QTreeWidgetItem *selected = tvwTreeView->FindNode(selectedKey);
    SelectNode(selected ? selected : opened);
    mBlnTreeFromCode = false;

    bool treeTagFound = tvwTreeView->Tag.isEmpty();
    bool windowTagFound = Tag.isEmpty();
    for (QTreeWidgetItem *node : tvwTreeView->Nodes()) {
        const QString key = ExplorerTree::Key(node);
        treeTagFound = treeTagFound || key == tvwTreeView->Tag;
        windowTagFound = windowTagFound || key == Tag;
        if (treeTagFound && windowTagFound)
            break;
    }
    if (!treeTagFound)
        tvwTreeView->Tag.clear();
    if (!windowTagFound)
        Tag.clear();

    // The window holds no log but the one its opened node names. A log removed
    // since (deleted, moved by a paste or a drag, or gone with its data set or
    // list) is let go with all the window kept of it, so it leaves memory, and
    // the start page shows; so is one whose key a copy has taken meanwhile.
    if (mOpenedLog || mDisplayedLog) {
        const std::shared_ptr<clsLog> named =
            tvwTreeView->Tag.isEmpty() ? nullptr : FindNodeObjects(tvwTreeView->Tag).log;
        if (named != mOpenedLog) {
            if (QTreeWidgetItem *node = tvwTreeView->FindNode(tvwTreeView->Tag))
                ExplorerTree::SetImage(node, kClosedImage);
            ReleaseClosedLog();
        }
    }
    ShowRenamedObjects();

    ShowControls();
}

void frmExplorer::ShowRenamedObjects()
{
    if (!mOpenedLog || mBlnOpeningPending || !IsLogDisplayed())
        return;
    // The instrument label's name is the displayed log's data set's.
    if (const NodeObjects shown = FindNodeObjects(tvwTreeView->Tag); shown.dataSet)
        ShowInstrumentCaption(*shown.dataSet);
    // A zoomed copy carries a name of its own: the opened log's.
    if (mDisplayedLog && mDisplayedLog != mOpenedLog)
        mDisplayedLog->Name = mOpenedLog->Name;
    if (mOpenedLog->Name == mStrShownLogName)
        return;
    mStrShownLogName = mOpenedLog->Name;
    // The charts are titled by the log's name: the current one is drawn again,
    // the others when they next show. A comparison without a protector has no
    // chart to title.
    const int current = tabLog->Tab();
    for (int t : {eTabFullLog, eTabIntervalsGraph, eTabCumulativeGraph, eTabNoiseRating, eTabCompareHPD}) {
        if (t != current) {
            mBlnTabDrawn[std::size_t(t)] = false;
        } else if (mBlnTabDrawn[std::size_t(t)] && (t != eTabCompareHPD || mObjHP)) {
            FillTab(t);
        }
    }
}

QTreeWidgetItem *frmExplorer::SelectedNode() const
{
    const QList<QTreeWidgetItem *> selected = tvwTreeView->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void frmExplorer::SelectNode(QTreeWidgetItem *node)
{
    const bool wasFromCode = mBlnTreeFromCode;
    mBlnTreeFromCode = true;
    if (node) {
        tvwTreeView->setCurrentItem(node);
        tvwTreeView->scrollToItem(node);
    } else {
        tvwTreeView->clearSelection();
    }
    mBlnTreeFromCode = wasFromCode;
}

void frmExplorer::tvwTreeView_NodeClick(QTreeWidgetItem *Node)
{
    Q_UNUSED(Node);
    const QTreeWidgetItem *selected = SelectedNode();
    if (!selected)
        return;
    const QString k = ExplorerTree::Key(selected);
    if (k == Tag)
        return;
    // Another log is shown only once the entry being typed into the calculator
    // is stored; one its cell refuses keeps the log shown, its node selected again.
    if (IsLogNodeKey(k) && k != tvwTreeView->Tag && !StoreEntryBeingTyped()) {
        SelectNode(tvwTreeView->FindNode(Tag));
        return;
    }
    if (isKnownTag(NodeKeyTag(k)))
        Tag = k;
    EnableMenusAndButtons(-1);
    if (!IsLogNodeKey(k))
        return;

    // A node left over from a file closed in another window names nothing any
    // more: nothing is opened.
    bool complete = false;
    const NodeObjects found = FindNodeObjects(k, &complete);
    if (!complete)
        return;

    tvwTreeView->Tag = k;
    for (QTreeWidgetItem *node : tvwTreeView->Nodes()) {
        const QString key = ExplorerTree::Key(node);
        if (IsLogNodeKey(key))
            ExplorerTree::SetImage(node, key == k ? kOpenImage : kClosedImage);
    }

    if (found.log != mOpenedLog) {
        mOpenedLog = found.log;
        SetDisplayLog(found.log);
        mObjHP.reset();
        gBlnHPDAsked = false;
    }
    if (mOpenedLog->IntervalsToCome() || mOpenedLog->IsRecalculating()) {
        // The log is opened once its intervals are in (see the log's change
        // handler), and clicking the node again would do nothing, as it is the
        // opened node already. Until then the charts keep what they showed, but
        // the summary and the calculator show this log: what they apply goes to
        // it, so the rule, figures and rows they show must be its own, not the
        // last log's.
        mBlnOpeningPending = true;
        ResetTabs();
        chkSave->setChecked(mOpenedLog->SaveDoseCalc);
        if (tabLog->Tab() == eTabExpCalc)
            tabLog_Click(eTabExpCalc);
        ShowMessage(LoadResStringEx(5065), MsgInformation, QString());
        return;
    }
    FinishOpeningLog();
}

void frmExplorer::FinishOpeningLog()
{
    mBlnOpeningPending = false;
    mStrShownLogName = mOpenedLog->Name;
    FillIntervalLists();
    gBlnShowLegend = true;
    gBlnShowNote = true;
    if (mOpenedLog->LogIntervals.Count() <= 1)
        gBlnShowZoomPanel = false;
    SizeControls(SplitterLeft());
    FillDisplayByCombo();
    ResetTabs();
    chkSave->setChecked(mOpenedLog->SaveDoseCalc);
    tabLog_Click(-1);
}

bool frmExplorer::IsLogSelected() const
{
    return IsLogNodeKey(Tag);
}

bool frmExplorer::IsLogDisplayed() const
{
    return IsLogNodeKey(tvwTreeView->Tag);
}

bool frmExplorer::IsNodeEditable() const
{
    const QChar tag = NodeKeyTag(Tag);
    return tag == NodeTag::File || tag == NodeTag::DataSet || IsLogSelected();
}

void frmExplorer::ResetControls()
{
    // Nothing of the log closed stays behind in the window.
    ReleaseClosedLog();
    ShowControls();
}

void frmExplorer::ReleaseClosedLog()
{
    tvwTreeView->Tag.clear();
    mOpenedLog.reset();
    mBlnOpeningPending = false;
    SetDisplayLog(nullptr);
    if (auto *table = qobject_cast<IntervalTableModel *>(grdTable->model()))
        table->Clear();
    // The interval and zoom lists keep a copy of the log's start times.
    for (IntervalList *list : {lstInterval, lstZoom(0), lstZoom(1)}) {
        const QSignalBlocker blocker(list);
        list->SetLines(nullptr);
    }
    ShowLeftOutStatus();
}

void frmExplorer::ShowLeftOutStatus()
{
    // The status line is one for every window: it tells of the log the active
    // window shows.
    if (!SpeaksForTheStatusLine())
        return;
    const QString key = QStringLiteral("Error");
    const std::shared_ptr<clsLog> &shown = mObjDisplayLog();
    const QString text = shown ? shown->LeftOutStatusText() : QString();
    // Another text (a worker's error) stays where it is.
    if (!text.isEmpty())
        SetStatusPanel(key, text);
    else if (clsLog::IsLeftOutStatusText(StatusPanelText(key)))
        SetStatusPanel(key, QString());
}

void frmExplorer::RebuildExplorerTrees()
{
    if (ExplorerHost *host = GetExplorerHost())
        host->RebuildExplorerTrees();
    else
        RebuildTree();
}

void frmExplorer::tvwTreeView_KeyDown(int KeyCode)
{
    if (KeyCode != Qt::Key_Delete || !SelectedNode())
        return;
    // As the Delete command does: the entry being typed is stored first.
    if (ExplorerHost *host = GetExplorerHost(); host && !host->StoreEntriesBeingTyped())
        return;
    if (DeleteNode())
        RebuildExplorerTrees();
}

bool frmExplorer::DeleteNode()
{
    const QTreeWidgetItem *selected = SelectedNode();
    if (!selected)
        return false;
    const QString k = ExplorerTree::Key(selected);
    const QChar t = NodeKeyTag(k);
    qint32 question = 0;
    if (t == NodeTag::DataSet)
        question = 4516;
    else if (t == NodeTag::BroadbandList)
        question = 4517;
    else if (t == NodeTag::Broadband)
        question = 4518;
    else if (t == NodeTag::OctaveList || t == NodeTag::ThirdOctaveList)
        question = 4519;
    else if (t == NodeTag::Octave || t == NodeTag::ThirdOctave)
        question = 4520;
    else
        return false;   // files are closed by the file commands
    if (ShowMessage(LoadResStringEx(question), MsgOkCancel, QString()) != AnswerOk)
        return false;

    // A node whose object went meanwhile (another window) has nothing to remove.
    bool complete = false;
    const NodeObjects found = FindNodeObjects(k, &complete);
    if (!complete)
        return false;
    found.file->MarkChanged();
    if (t == NodeTag::DataSet) {
        found.file->InstrumentDatas.remove(QString::number(found.dataSet->InsDataId) + QLatin1Char('~'));
        return true;
    }
    for (const LogList &list : kLogLists) {
        LogCollection &logs = (*found.dataSet).*(list.logs);
        if (t == list.listTag) {
            for (int n = logs.count(); n > 0; --n)
                logs.remove(1);
            return true;
        }
        if (t == list.logTag) {
            logs.remove(QString::number(found.log->LogId) + QLatin1Char('~'));
            return true;
        }
    }
    return false;
}

bool frmExplorer::tvwTreeView_BeforeLabelEdit()
{
    return IsNodeEditable();
}

ExplorerTree::LabelEdit frmExplorer::tvwTreeView_LabelEditStart(QTreeWidgetItem *node) const
{
    const NamedObject named = NamedObjectOfNode(ExplorerTree::Key(node));
    if (!named.object)
        return {node ? node->text(0) : QString(), {}};
    return {named.name, named.object};
}

bool frmExplorer::tvwTreeView_AfterLabelEdit(QTreeWidgetItem *node, const ExplorerTree::LabelEdit &opened,
                                             const QString &NewString)
{
    // The text belongs to the node it was typed on, which is no longer the
    // selected one when a selection moved by the program (Find selecting what it
    // found) is what ends the edit: renaming the selected node would rename the
    // wrong object, a file on disk among them.
    if (!node)
        return false;
    const QString k = ExplorerTree::Key(node);
    const QChar t = NodeKeyTag(k);
    // The edit renames the object it was opened on, and only while that object
    // bears the name the edit started from: an edit left open while its object
    // was closed, deleted or moved (its key may name another object now), or
    // renamed (in another window), ends when the trees are rebuilt, and must not
    // take the old name back to it. Nothing typed leaves the name as it is,
    // whole even where it was too long to show.
    const NamedObject now = NamedObjectOfNode(k);
    if (!now.object || now.object != opened.object.lock() || now.name != opened.text || NewString == opened.text)
        return false;
    const NodeObjects &found = now.found;

    if (t == NodeTag::File) {
        const QString before = found.file->FileName;
        try {
            found.file->RenameFile(NewString);
        } catch (const AppError &e) {
            ShowMessage(e.text(), MsgExclamation, QString());
            return false;
        }
        if (found.file->FileName != before)
            ShowNewNamesEverywhere();
        return true;
    }
    if (t == NodeTag::DataSet) {
        const bool renamed = found.dataSet->NameX != NewString;
        found.dataSet->NameX = NewString;
        if (renamed)
            found.file->MarkChanged();
        // The caption keeps the serial (and the file name where shown).
        node->setText(0, DataSetNodeText(*found.dataSet, *found.file));
        if (renamed)
            ShowNewNamesEverywhere();
        return false;
    }
    if (IsLogNodeKey(k)) {
        const bool renamed = found.log->Name != NewString;
        found.log->Name = NewString;
        if (renamed)
            found.log->MarkEdited();
        if (renamed)
            ShowNewNamesEverywhere();
        return true;
    }
    return false;
}

void frmExplorer::ShowNewNamesEverywhere()
{
    // Every window shows the new name at once: its tree, its title (a file's
    // name), the instrument label and the charts of a log on show (rebuilding a
    // tree brings them up to date). The trees are rebuilt once the edit that
    // called here has ended, as the edited node is still in use until then.
    QTimer::singleShot(0, this, [this] { RebuildExplorerTrees(); });
}
