/*
 * Runs the interval-range wizard over a log's interval store. getIntervals builds the wizard on a
 * filtered copy of the stored ranges, runs it modally, and writes the ranges and the include
 * choice back only when the user finished with something different. A welcome page comes first
 * unless it was skipped by the caller or turned off in the settings. Each later page edits range
 * number mIntRange with two lists sharing one model: list 0 picks the first interval and list 1
 * the last. The include/exclude buttons appear on page 0 only. Next and Finish validate the page
 * and store it as "first~last" (1-based) at mColRanges[mIntRange].
 */
#include "frmCutIntervals.h"

#include "AppError.h"
#include "AppIcon.h"
#include "BrandPictures.h"
#include "DialogSupport.h"
#include "LoadFormStrings.h"
#include "ShellServices.h"
#include "Twips.h"
#include "basRegistry.h"
#include "basStrings.h"
#include "clsDate.h"
#include "clsLogIntervals.h"
#include "clsTime.h"
#include "ui_frmCutIntervals.h"

#include <QAbstractListModel>
#include <QRegularExpression>

namespace {

const QString kWizardSection = QStringLiteral("Wizards");
const QString kWizardKey = QStringLiteral("CutIntervals");
// Checking "don't show again" writes this value; any non-empty value under the key skips the
// welcome page.
const QString kDoNotShow = QStringLiteral("DoNotShowAgain");

constexpr int kWidthTwips = 5280;
constexpr int kListMarginTwips = 555;
constexpr int kFirstFrameHeightTwips = 3735;
constexpr int kLaterFrameHeightTwips = 4455;
constexpr int kPictureTwips = 1300;

// The intervals as "hh:mm:ss (dd/mm)", one row per interval, made when a row is
// drawn: a long log needs no text per interval up front.
class IntervalListModel : public QAbstractListModel {
public:
    explicit IntervalListModel(const clsLogIntervals &intervals, QObject *parent)
        : QAbstractListModel(parent), mIntervals(intervals)
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The list is flat: a valid parent has no child rows.
        return parent.isValid() ? 0 : int(mIntervals.Count());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= mIntervals.Count())
            return {};
        // Records are addressed from 1 here, so view row 0 shows record 1.
        const LogInterval &r = mIntervals.Record(index.row() + 1);
        clsTime time;
        time.setTimeFromSeconds(r.SampleTime);
        return time.hh_mm_ss() + QStringLiteral(" (") + clsDate::FromDateValue(r.SampleDate).Format(QStringLiteral("dd/mm"))
            + QLatin1Char(')');
    }

private:
    const clsLogIntervals &mIntervals;
};

bool ParseRange(const QString &text, int *first, int *last)
{
    // At most 9 digits per number keeps toInt inside int range. Spaces are allowed around the "~".
    // " 3 ~ 12 " gives 3 and 12, while "3-12" and "-1~4" fail and leave both outputs untouched.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,9})\\s*~\\s*(\\d{1,9})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    *first = m.captured(1).toInt();
    *last = m.captured(2).toInt();
    return true;
}

} // namespace

QStringList frmCutIntervals::UsableRanges(const QStringList &ranges, qint32 count)
{
    QStringList usable;
    for (const QString &text : ranges) {
        int first = 0, last = 0;
        // With count 50, "3~12" is kept and " 4 ~ 9 " comes back as "4~9". "0~5", "12~3" and
        // "40~60" are dropped.
        if (ParseRange(text, &first, &last) && first >= 1 && first <= last && last <= count)
            usable.append(QStringLiteral("%1~%2").arg(first).arg(last));
    }
    return usable;
}

frmCutIntervals::frmCutIntervals(clsLogIntervals &objLogIntervals, bool bDoneBefore, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmCutIntervals>())
{
    ui->setupUi(this);
    setWindowIcon(gObjAppIcon);
    LoadFormStrings(this);
    lstIntervals = {ui->lstIntervals_0, ui->lstIntervals_1};
    optInclude = {ui->optInclude_0, ui->optInclude_1};
    const int picture = TwipsToPixels(kPictureTwips, this);
    // The picture is 1.4 times as tall as it is wide.
    ui->Image1->setPixmap(WizardPicture(QSize(picture, qRound(picture * 1.4)), devicePixelRatioF()));
    // The wizard keeps its designed width on every page; the lists share it.
    const int inner = TwipsToPixels(kWidthTwips, this) - layout()->contentsMargins().left()
        - layout()->contentsMargins().right();
    for (QWidget *part : {static_cast<QWidget *>(ui->welcomePage), static_cast<QWidget *>(ui->fraInclude),
                          static_cast<QWidget *>(ui->fraIntervals), static_cast<QWidget *>(ui->picNav)})
        part->setFixedWidth(inner);

    mBlnFinished = false;
    mIntRange = 0;
    // The welcome page appears only when the caller has not run the wizard before and the stored
    // setting is empty.
    if (!bDoneBefore) {
        auto settings = OpenSettings();
        mBlnShowWelcome = GetSetting(*settings, kWizardSection, kWizardKey, QString()).isEmpty();
    } else {
        mBlnShowWelcome = false;
    }
    // Ranges read from a file that do not fit this log are left out rather than
    // selecting intervals that do not exist.
    mColRanges = UsableRanges(objLogIntervals.CutIntervals, objLogIntervals.Count());
    // This uses the stored list before filtering, so a choice is kept even when every stored range
    // was dropped.
    mIntInclude = objLogIntervals.CutIntervals.isEmpty() ? 0 : (objLogIntervals.IntervalsToBeIncluded ? 1 : 2);

    // The model holds a reference to the store, which must outlive the wizard; getIntervals keeps
    // both alive together.
    mModel = new IntervalListModel(objLogIntervals, this);
    for (QListView *list : lstIntervals)
        list->setModel(mModel);

    for (int i = 0; i < 2; ++i) {
        // toggled fires for the button turning off as well, so only the turning on is handled: one
        // click gives one call.
        connect(optInclude[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optInclude_Click(i);
        });
    }
    connect(ui->cmdNav_0, &QPushButton::clicked, this, [this] { cmdNav_Click(0); });
    connect(ui->cmdNav_1, &QPushButton::clicked, this, [this] { cmdNav_Click(1); });
    connect(ui->cmdFinish, &QPushButton::clicked, this, &frmCutIntervals::cmdFinish_Click);
    connect(ui->cmdClear, &QPushButton::clicked, this, &frmCutIntervals::cmdClear_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->chkDontShowAgain, &QCheckBox::clicked, this, &frmCutIntervals::chkDontShowAgain_Click);

    // Shows either the welcome page or the page of range 0.
    ShowPage();
}

frmCutIntervals::~frmCutIntervals() = default;

bool frmCutIntervals::getIntervals(clsLogIntervals &objLogIntervals, bool bDoneBefore, QWidget *parent)
{
    frmCutIntervals wizard(objLogIntervals, bDoneBefore, parent);
    // The size is fixed before centring so the dialog is centred at its final size.
    wizard.adjustSize();
    CentreDialog(&wizard);
    wizard.exec();
    // This is still false after Cancel, after closing the window, or after finishing with no
    // ranges left.
    if (!wizard.mBlnFinished)
        return false;
    const bool include = wizard.mIntInclude == 1;
    // Finished with the ranges and the choice as they were: nothing changed,
    // and nothing is to be worked out again.
    if (wizard.mColRanges == objLogIntervals.CutIntervals && include == objLogIntervals.IntervalsToBeIncluded)
        return false;
    objLogIntervals.CutIntervals = wizard.mColRanges;
    objLogIntervals.IntervalsToBeIncluded = include;
    return true;
}

// ---------------------------------------------------------------------------
// Pages

void frmCutIntervals::ShowPage()
{
    // The welcome page hides the interval frame and both navigation buttons. Finish takes text
    // 9001 there and 7007 on range pages.
    const bool welcome = mBlnShowWelcome;
    ui->fraIntervals->setVisible(!welcome);
    ui->cmdNav_0->setVisible(!welcome);
    ui->cmdNav_1->setVisible(!welcome);
    ui->welcomePage->setVisible(welcome);

    if (welcome) {
        ui->cmdFinish->setText(LoadResStringEx(9001));
        ui->fraInclude->setVisible(false);
        return;
    }
    ui->cmdFinish->setText(LoadResStringEx(7007));
    ui->fraInclude->setVisible(mIntRange == 0);
    // The frame title is text 7010 followed by the 1-based page number.
    ui->fraIntervals->setTitle(LoadResStringEx(7010) + QString::number(mIntRange + 1));
    // The lists are 3735 − 555 = 3180 twips high on page 0 and 4455 − 555 = 3900 twips on later
    // pages.
    const int frameHeight = mIntRange == 0 ? kFirstFrameHeightTwips : kLaterFrameHeightTwips;
    for (QListView *list : lstIntervals)
        list->setFixedHeight(TwipsToPixels(frameHeight - kListMarginTwips, this));
    ShowRangeSelection();
    // Back is disabled on the first page. Next stays enabled, so the user can go on to a page
    // after the last stored range.
    ui->cmdNav_0->setEnabled(mIntRange > 0);
    ui->cmdNav_1->setEnabled(true);
}

void frmCutIntervals::setIncludeButtons(bool include, bool exclude)
{
    // Option buttons that belong together cannot both be cleared by code unless
    // they are let go of each other for the moment.
    for (QRadioButton *b : optInclude)
        b->setAutoExclusive(false);
    optInclude[0]->setChecked(include);
    optInclude[1]->setChecked(exclude);
    for (QRadioButton *b : optInclude)
        b->setAutoExclusive(true);
}

void frmCutIntervals::ShowRangeSelection()
{
    // The buttons show the include choice only on page 0, where they are visible.
    if (mIntRange == 0)
        setIncludeButtons(mIntInclude == 1, mIntInclude == 2);
    if (mColRanges.size() > mIntRange) {
        int first = 0, last = 0;
        // Every entry comes from UsableRanges or StoreRange and so matches the pattern. "3~12"
        // selects row 2 in list 0 and row 11 in list 1.
        ParseRange(mColRanges[mIntRange], &first, &last);
        selectRow(0, first - 1);
        selectRow(1, last - 1);
    } else {
        // A page beyond the stored ranges starts with nothing selected.
        selectRow(0, -1);
        selectRow(1, -1);
    }
}

int frmCutIntervals::selectedRow(int list) const
{
    const QModelIndexList rows = lstIntervals[list]->selectionModel()->selectedRows();
    // Returns the first selected row, or -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void frmCutIntervals::selectRow(int list, int row)
{
    QListView *view = lstIntervals[list];
    // An out-of-range row clears both the selection and the current index, so selectedRow then
    // reports -1.
    if (row < 0 || row >= mModel->rowCount()) {
        view->selectionModel()->clearSelection();
        view->selectionModel()->clearCurrentIndex();
        return;
    }
    const QModelIndex at = mModel->index(row, 0);
    // ClearAndSelect replaces any earlier selection in that list.
    view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(at);
}

// Returns an empty text when the page can be taken, otherwise the reason. With bAllowEmpty, a page
// 0 with nothing picked passes, letting the user finish with no range. Page 0 also needs include
// or exclude chosen (7011). Every page needs both ends (7012) and first ≤ last (7013); a single
// interval has first equal to last.
QString frmCutIntervals::ValidateRange(bool bAllowEmpty) const
{
    const int from = selectedRow(0);
    const int to = selectedRow(1);
    if (mIntRange == 0) {
        if (bAllowEmpty && from < 0 && to < 0)
            return QString();
        if (!optInclude[0]->isChecked() && !optInclude[1]->isChecked())
            return LoadResStringEx(7011);
    }
    if (from < 0 || to < 0)
        return LoadResStringEx(7012);
    if (from > to)
        return LoadResStringEx(7013);
    return QString();
}

void frmCutIntervals::StoreRange()
{
    const int from = selectedRow(0);
    const int to = selectedRow(1);
    if (from < 0 || to < 0)
        return;
    // Rows 2 and 11 become "3~12". The text replaces this page's entry, or is appended when the
    // page has none yet.
    const QString text = QStringLiteral("%1~%2").arg(from + 1).arg(to + 1);
    if (mColRanges.size() > mIntRange)
        mColRanges[mIntRange] = text;
    else
        mColRanges.append(text);
}

// ---------------------------------------------------------------------------
// Handlers

void frmCutIntervals::optInclude_Click(int index)
{
    // Button 0 means include (1) and button 1 means exclude (2).
    mIntInclude = index == 0 ? 1 : 2;
}

void frmCutIntervals::cmdNav_Click(int index)
{
    // Next refuses an invalid page and shows why. Back skips storing and still moves: on page 2
    // with only list 0 picked, Back goes to page 1 and the half-made pick is lost.
    const QString msg = ValidateRange(false);
    if (msg.isEmpty()) {
        StoreRange();
    } else if (index == 1) {
        ShowMessage(msg, MsgInformation, QString());
        return;
    }
    // Back with an unfinished page drops what was picked on it.
    mIntRange = index == 0 ? qMax(0, mIntRange - 1) : mIntRange + 1;
    ShowPage();
}

void frmCutIntervals::cmdFinish_Click()
{
    // On the welcome page, Finish moves on to the first range page instead of closing.
    if (mBlnShowWelcome) {
        mBlnShowWelcome = false;
        ShowPage();
        return;
    }
    // A valid page is stored before finishing, including an empty page 0, which stores nothing.
    const QString msg = ValidateRange(true);
    if (msg.isEmpty()) {
        StoreRange();
        mBlnFinished = true;
    } else {
        const QString question = LoadResStringEx(7014);
        // When the page is invalid, the user is asked (7014) whether to finish anyway. Cancel
        // stays on the page. OK finishes with the ranges stored earlier, dropping this page's
        // pick, and counts as finished only if at least one range remains.
        if (ShowMessage(msg + QStringLiteral("\r\n\r\n") + question, MsgOkCancel | MsgQuestion, question) == AnswerCancel)
            return;
        mBlnFinished = !mColRanges.isEmpty();
    }
    accept();
}

void frmCutIntervals::cmdClear_Click()
{
    // Later ranges move down one page, and the lists then show whichever range moved into this
    // index, or nothing.
    if (mColRanges.size() > mIntRange)
        mColRanges.removeAt(mIntRange);
    ShowRangeSelection();
    if (!ui->fraInclude->isHidden() && mColRanges.isEmpty())
        setIncludeButtons(false, true);
}

void frmCutIntervals::chkDontShowAgain_Click(bool checked)
{
    try {
        auto settings = OpenSettings();
        // An empty value when unchecked brings the welcome page back next time. A failed save is
        // reported, and the box stays as clicked.
        SaveSetting(*settings, kWizardSection, kWizardKey, checked ? kDoNotShow : QString());
        FlushSettings(*settings);
    } catch (const AppError &e) {
        ShowMessage(e.text(), MsgExclamation, QString());
    }
}
