#pragma once
// Shared fixture of the command tests: the shell tests' fixture (branding, fresh
// options and settings, boxes answered from a script, the real worker), open
// files built in memory and named by short symbols, a text picture of the open
// files, and helpers that drive the real main window: its menus, popups, keys
// and the Explorer trees.

#include "ShellTesting.h"

#include "CommandRules.h"
#include "ExplorerTree.h"
#include "NodeDrag.h"
#include "NodeKeys.h"
#include "basOpenFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>
#include <ostream>

// Readable lists in failure messages.
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace commandstest {

using acqtest::makeLog;
using shelltest::makeDataSet;
using shelltest::waitUntil;

// Adds a file held in memory (never saved; its name is its symbol) to the open
// files and numbers it, as opening a file does.
inline std::shared_ptr<clsFile> addFile(const QString &name, std::initializer_list<std::shared_ptr<clsInsData>> sets)
{
    auto file = std::make_shared<clsFile>();
    file->FileName = name;
    for (const auto &d : sets)
        file->InstrumentDatas.add(d);
    gColFiles.add(file);
    AssignUniqueIDs(true, 0);
    if (mdiMain *main = LoadedMainWindow())
        main->RebuildExplorerTrees();
    return file;
}

// "A{Site[421] L:a1,a2 O:o1 | Yard[777] L:y1} B{...}": every open file with its
// data sets (name and serial) and their logs by list.
inline QString describeOpenFiles()
{
    QStringList files;
    for (const auto &f : gColFiles) {
        QStringList sets;
        for (const auto &d : f.item->InstrumentDatas) {
            QString text = d.item->NameX + QLatin1Char('[') + d.item->InsSerial + QLatin1Char(']');
            const std::pair<const char *, const LogCollection *> lists[] = {
                {"L", &d.item->Locations}, {"O", &d.item->Octaves}, {"T", &d.item->ThirdOctaves}};
            for (const auto &[tag, logs] : lists) {
                if (logs->isEmpty())
                    continue;
                QStringList names;
                for (const auto &l : *logs)
                    names.append(l.item->Name);
                text += QLatin1Char(' ') + QLatin1String(tag) + QLatin1Char(':') + names.join(QLatin1Char(','));
            }
            sets.append(text);
        }
        files.append(f.item->FileName + QLatin1Char('{') + sets.join(QStringLiteral(" | ")) + QLatin1Char('}'));
    }
    return files.join(QLatin1Char(' '));
}

// The node key of an object named by a symbol: "F:A" the file named A, "I:Site"
// the data set named Site, "X:Site" / "Y:Site" / "Z:Site" its log lists, "L:a1" /
// "O:o1" / "T:t1" the log named so. "" when there is no such object.
inline QString key(const QString &symbol)
{
    const QChar tag = symbol.at(0);
    const QString name = symbol.mid(2);
    for (const auto &f : gColFiles) {
        const clsFile &file = *f.item;
        if (tag == NodeTag::File && file.FileName == name)
            return FileNodeKey(file.FileId);
        for (const auto &d : file.InstrumentDatas) {
            const clsInsData &set = *d.item;
            if (tag == NodeTag::DataSet && set.NameX == name)
                return DataSetNodeKey(set.InsDataId, file.FileId);
            if (IsLogListNodeKey(QString(tag)) && set.NameX == name)
                return LogListNodeKey(tag, set.InsDataId, file.FileId);
            const std::pair<QChar, const LogCollection *> lists[] = {
                {NodeTag::Broadband, &set.Locations}, {NodeTag::Octave, &set.Octaves},
                {NodeTag::ThirdOctave, &set.ThirdOctaves}};
            for (const auto &[logTag, logs] : lists)
                if (tag == logTag)
                    for (const auto &l : *logs)
                        if (l.item->Name == name)
                            return LogNodeKey(logTag, l.item->LogId, set.InsDataId, file.FileId);
        }
    }
    return QString();
}

// Every file, data set and log is kept under its own id.
inline bool everyObjectKeyedOnce()
{
    for (const auto &f : gColFiles) {
        if (f.key != IdKey(f.item->FileId))
            return false;
        for (const auto &d : f.item->InstrumentDatas) {
            if (d.key != IdKey(d.item->InsDataId) || d.item->InsDataId == 0)
                return false;
            for (const LogCollection *logs : {&d.item->Locations, &d.item->Octaves, &d.item->ThirdOctaves})
                for (const auto &l : *logs)
                    if (l.key != IdKey(l.item->LogId) || l.item->LogId == 0)
                        return false;
        }
    }
    return true;
}

// What a popup menu showed when it opened: its visible items' captions, each
// marked "-" when disabled and "[x]" when checked.
inline QStringList popupItems(const QMenu *menu)
{
    QStringList items;
    for (QAction *a : menu->actions()) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            items.append(QStringLiteral("|"));
            continue;
        }
        QString text = a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        if (a->isChecked())
            text += QStringLiteral(" [x]");
        if (!a->isEnabled())
            text.prepend(QLatin1Char('-'));
        items.append(text);
    }
    return items;
}

// Answers the next popup menu that opens: records its items, then clicks the
// item with the caption `choose` (without "&"), or closes it when that is "".
// The popup is answered from the event loop it runs in, so the caller simply
// calls what opens it.
class PopupAnswer {
public:
    explicit PopupAnswer(QString choose) : mChoose(std::move(choose))
    {
        QTimer::singleShot(0, [this] { answer(); });
    }
    QStringList shown;
    bool answered = false;

private:
    void answer()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        answered = true;
        shown = popupItems(menu);
        for (QAction *a : menu->actions()) {
            if (!mChoose.isEmpty() && a->isVisible() && a->text().remove(QLatin1Char('&')) == mChoose) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        }
        menu->close();
    }
    QString mChoose;
};

class CommandsTest : public shelltest::ShellTest {
protected:
    void TearDown() override
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->clear();
        ResetNodeDragState();
        shelltest::ShellTest::TearDown();
    }

    // The main window shown with one Explorer window, active, so that keys reach it.
    mdiMain &activeMain()
    {
        mdiMain &main = shownMain();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        return main;
    }

    static frmExplorer &explorer(mdiMain &main)
    {
        frmExplorer *e = main.ActiveExplorer();
        EXPECT_NE(e, nullptr);
        return *e;
    }

    static QTreeWidgetItem *node(frmExplorer &w, const QString &symbol)
    {
        QTreeWidgetItem *n = w.tvwTreeView->FindNode(key(symbol));
        EXPECT_NE(n, nullptr) << qPrintable(symbol);
        if (n)
            for (QTreeWidgetItem *p = n->parent(); p; p = p->parent())
                p->setExpanded(true);
        return n;
    }

    static QPoint nodePoint(frmExplorer &w, const QString &symbol)
    {
        QTreeWidgetItem *n = node(w, symbol);
        if (!n)
            return QPoint();
        w.tvwTreeView->scrollToItem(n);
        return w.tvwTreeView->visualItemRect(n).center();
    }

    // Clicks a node of the tree with the mouse (the tree takes the focus).
    static void clickNode(frmExplorer &w, const QString &symbol, Qt::KeyboardModifiers keys = {})
    {
        const QPoint at = nodePoint(w, symbol);
        w.tvwTreeView->setFocus();
        QTest::mouseClick(w.tvwTreeView->viewport(), Qt::LeftButton, keys, at);
    }
};

} // namespace commandstest
