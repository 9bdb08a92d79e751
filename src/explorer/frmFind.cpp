/*
 * A modal Find dialog for an Explorer window's tree: it lays out its fields, fills the scope list
 * from resource strings, places itself on screen in twips, and steps through the tree's nodes in
 * display order. Each Find Next search starts after the node last found, remembered by its key,
 * and wraps round to the top. A hit is selected and then handled as a click on that node.
 */
#include "frmFind.h"

#include "AppIcon.h"
#include "LoadFormStrings.h"
#include "NodeKeys.h"
#include "ShellServices.h"
#include "Twips.h"
#include "basStrings.h"
#include "frmExplorer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

frmFind::frmFind(frmExplorer *frm, QWidget *parent) : QDialog(parent), mFrmExplorer(frm)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("4701-Find"));
    setWindowIcon(gObjAppIcon);

    lblFindWhat = new QLabel(QStringLiteral("4702-Fi&nd what:"), this);
    txtFindWhat = new QLineEdit(this);
    lblFindWhat->setBuddy(txtFindWhat);
    lblSearch = new QLabel(QStringLiteral("4703-Search:"), this);
    cboSearch = new QComboBox(this);
    lblSearch->setBuddy(cboSearch);
    chkMatchCase = new QCheckBox(QStringLiteral("4704-Match &case"), this);
    chkFindEntire = new QCheckBox(QStringLiteral("4705-Find entire nodes &only"), this);
    cmdFind = new QPushButton(QStringLiteral("9006-&Find Next"), this);
    cmdClose = new QPushButton(QStringLiteral("9007-Close"), this);
    txtFindWhat->setObjectName(QStringLiteral("txtFindWhat"));
    cboSearch->setObjectName(QStringLiteral("cboSearch"));
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    chkFindEntire->setObjectName(QStringLiteral("chkFindEntire"));
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *fields = new QGridLayout;
    fields->addWidget(lblFindWhat, 0, 0);
    fields->addWidget(txtFindWhat, 0, 1);
    fields->addWidget(lblSearch, 1, 0);
    fields->addWidget(cboSearch, 1, 1);
    fields->addWidget(chkMatchCase, 2, 0, 1, 2);
    fields->addWidget(chkFindEntire, 3, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdFind);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    LoadFormStrings(this);
    // Scope 0 searches every node kind. Scope k+1 searches only kinds[k] in FindNext. The last
    // three ids are the captions the tree gives its broadband, octave and third-octave lists.
    const qint32 scopeIds[6] = {4706, 4707, 4708, 4521, 4522, 4527};
    for (int i = 0; i < 6; ++i) {
        mStrScope[i] = LoadResStringEx(scopeIds[i]);
        cboSearch->addItem(mStrScope[i]);
    }
    cboSearch->setCurrentIndex(0);
    cmdFind->setDefault(true);
    // Find Next stays disabled until the textChanged handler sees some text.
    cmdFind->setEnabled(false);

    connect(txtFindWhat, &QLineEdit::textChanged, this, [this](const QString &text) { cmdFind->setEnabled(!text.isEmpty()); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Each axis is handled on its own, in twips: a position that is negative or runs off the screen is
// replaced by the centred one. For example, screen 15360, dialog 6000 and left 12000 give 18000 >
// 15360, so left becomes (15360-6000)/2 = 4680. The sum is taken in 64 bits so that a huge
// position cannot overflow.
QPoint frmFind::PlaceOnScreen(qint32 lngLeft, qint32 lngTop, QSize dialog, QSize screen)
{
    if (lngLeft < 0 || qint64(lngLeft) + dialog.width() > screen.width())
        lngLeft = (screen.width() - dialog.width()) / 2;
    if (lngTop < 0 || qint64(lngTop) + dialog.height() > screen.height())
        lngTop = (screen.height() - dialog.height()) / 2;
    return QPoint(lngLeft, lngTop);
}

void frmFind::ShowFind(frmExplorer *frm, qint32 lngLeft, qint32 lngTop)
{
    frmFind dialog(frm, frm ? frm->window() : nullptr);
    dialog.adjustSize();
    const QScreen *screen = frm ? frm->screen() : QGuiApplication::primaryScreen();
    // The twips position from PlaceOnScreen is relative to the screen. It is turned back into
    // pixels and offset by the screen's origin, which matters on a secondary monitor.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const auto twips = [&dialog](int px) { return qint32(PixelsToTwips(px, &dialog)); };
    const QPoint at = PlaceOnScreen(lngLeft, lngTop, QSize(twips(dialog.width()), twips(dialog.height())),
                                    QSize(twips(area.width()), twips(area.height())));
    dialog.move(area.left() + TwipsToPixels(at.x(), &dialog), area.top() + TwipsToPixels(at.y(), &dialog));
    dialog.exec();
}

void frmFind::FindNext()
{
    QString s = txtFindWhat->text();
    if (s.isEmpty() || !mFrmExplorer)
        return;
    // Clearing the key makes the search start at the first node.
    if (s != strLastFind) {
        // A changed search text starts again at the top.
        strLastKey.clear();
        strLastFind = s;
    }
    const QString scope = cboSearch->currentText();
    const bool matchCase = chkMatchCase->isChecked();
    const bool entire = chkFindEntire->isChecked();
    // Case is ignored by upper-casing both the search text and each node's text.
    if (!matchCase)
        s = s.toUpper();

    const QList<QTreeWidgetItem *> nodes = mFrmExplorer->tvwTreeView->Nodes();
    int start = 0;
    // start becomes the 1-based position of the last hit. If that key has left the tree since, for
    // example after a rebuild, start stays 0 and the search begins at the top. For example, with
    // 10 nodes and the last hit at index 3, start is 4: nodes 5..10 are searched, then 1..4.
    if (!strLastKey.isEmpty()) {
        for (int i = 0; i < nodes.size(); ++i)
            if (ExplorerTree::Key(nodes.at(i)) == strLastKey) {
                start = i + 1;
                break;
            }
    }

    // The node kinds each scope searches, in the scope list's order.
    const QChar kinds[5] = {NodeTag::File, NodeTag::DataSet, NodeTag::Broadband, NodeTag::Octave,
                            NodeTag::ThirdOctave};
    const auto isHit = [&](const QTreeWidgetItem *node) {
        const QChar tag = NodeKeyTag(ExplorerTree::Key(node));
        bool candidate = false;
        // A tag matches at most one kind, so the loop needs no break. List nodes and unknown tags
        // are never candidates.
        for (int k = 0; k < 5; ++k)
            if (tag == kinds[k])
                candidate = scope == mStrScope[0] || scope == mStrScope[k + 1];
        if (!candidate)
            return false;
        const QString t = matchCase ? node->text(0) : node->text(0).toUpper();
        return entire ? t == s : t.contains(s);
    };
    const auto search = [&](int from, int to) {   // 1-based, inclusive
        for (int i = from; i <= to; ++i) {
            QTreeWidgetItem *node = nodes.at(i - 1);
            if (isHit(node)) {
                strLastKey = ExplorerTree::Key(node);
                mFrmExplorer->SelectNode(node);
                // The hit is handled as a user click, so a log node found is opened as well as
                // selected.
                mFrmExplorer->tvwTreeView_NodeClick(node);
                return true;
            }
        }
        return false;
    };
    if (search(start + 1, int(nodes.size())))
        return;
    // The wrap-round pass includes the last hit itself, so a lone match is found again.
    if (start != 0 && search(1, start))
        return;
    ShowMessage(LoadResStringEx(4712), MsgInformation, QString());
}
