/*
 * Runs the hearing protector database dialog in one of two modes: Maintenance, where the user
 * browses, adds, edits, deletes and downloads protectors in the shared gColHPDs collection, and
 * Comparison, where the protectors that can be compared with a log are listed with the log's
 * A-weighted level and the protected level under a chosen correction factor, and one can be picked
 * into gObjHP. Each entry point stores the options and log pointers, sets the mode and calls
 * SetupHPDScreen, which builds the columns and fills the list through AddHPDListItem. Each list
 * item carries the same "~"-prefixed key that its protector has in gColHPDs, and every lookup,
 * edit and delete goes through that key. In Maintenance the edit state (browse, new, edit) enables
 * the detail boxes, and OK validates and stores them. closeDialog writes any changed correction
 * factor and database changes before the dialog ends.
 */
#include "frmHPD.h"

#include "AppError.h"
#include "AppIcon.h"
#include "HPDDownloadHook.h"
#include "LoadFormStrings.h"
#include "MarkedText.h"
#include "ShellServices.h"
#include "Twips.h"
#include "basCaptions.h"
#include "basHPD.h"
#include "basHPDCorrection.h"
#include "basNumbers.h"
#include "basProtectedLevel.h"
#include "basShownText.h"
#include "basStrings.h"
#include "clsLog.h"
#include "clsOptions.h"
#include "ui_frmHPD.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

// Both modes must supply at least this many headings and widths: SetupHPDScreen reads widths[c]
// for every c below it, and fitColumns walks the same range.
constexpr int kColumnCount = 10;
// Where the list keeps its sort column for its items' comparison.
const char *const kSortColumnProperty = "hpdSortColumn";

// Dialog measures in twips.
constexpr int kComparisonWidth = 9420, kComparisonHeight = 4345, kComparisonListHeight = 2415;
// Each showing resizes the dialog to one of these two sizes, converted to pixels, after the layout
// has set its minimum.
constexpr int kMaintenanceWidth = 10980, kMaintenanceHeight = 7980;
// Designed column widths. fitColumns treats them as minimums and widens a column whose heading or
// cells need more room.
constexpr int kNameWidth = 3100, kNarrowWidth = 800, kLevelWidth = 950;

// Sub-items (0-based columns) of the comparison list.
constexpr int kColLeqA = 5, kColLevel = 6, kColLeqACopy = 7, kColLevelCopy = 8;

// The text a user sees in the level columns; kSortCopyPattern formats the hidden copy of the same
// value.
const QString kLevelPattern = QStringLiteral("##0.0 dB");
const QString kSortCopyPattern = QStringLiteral("000000000.0");
// Where a level column's hidden copy keeps the level it sorts by.
constexpr int kSortValueRole = Qt::UserRole + 1;

// Items sort by the text of the sort column, letter case aside, as a list of
// names is read. The level columns sort through their zero-padded copies, by
// the level each holds: a text order would put -1 dB above -0.5 dB. A level of
// none (an empty copy) comes before every level, as its empty text does.
class HPDListItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // When both items hold a sort value in the sort column, they compare numerically. If either
    // lacks one, they fall back to the caseless text order, so an empty copy sorts before any
    // filled copy.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // An item outside a list compares by column 0, the name.
        const int column = treeWidget() ? treeWidget()->property(kSortColumnProperty).toInt() : 0;
        const QVariant mine = data(column, kSortValueRole), theirs = other.data(column, kSortValueRole);
        if (mine.isValid() && theirs.isValid())
            return mine.toDouble() < theirs.toDouble();
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// A level column's copy holds the level it sorts by; none holds nothing.
void setSortValue(QTreeWidgetItem *item, int column, std::optional<float> level)
{
    // An empty QVariant is invalid, and that is what sends operator< to the text comparison for a
    // level of none.
    item->setData(column, kSortValueRole, level ? QVariant(double(*level)) : QVariant());
}

// Column 0's UserRole holds the key that AddHPDListItem stores. It is matched against gColHPDs
// keys and mStrEditedKey.
QString itemKey(const QTreeWidgetItem *item)
{
    return item->data(0, Qt::UserRole).toString();
}

// HPDId 42 gives "~42". cmdOK_Click adds new protectors to gColHPDs under this same key, so a list
// item can always be matched back to its protector.
QString protectorKey(const clsHP &protector)
{
    return QStringLiteral("~") + QString::number(protector.HPDId);
}

// A menu item as the menus show it: "View > Hearing Protector Database".
QString menuPath(qint32 menuId, qint32 itemId)
{
    // Strips the '&' accelerator markers and a trailing "..." so a caption reads as it does in the
    // open menu, e.g. "&Options..." becomes "Options".
    const auto caption = [](qint32 id) {
        QString text = LoadResStringEx(id).remove(QLatin1Char('&'));
        if (text.endsWith(QLatin1String("...")))
            text.chop(3);
        return text;
    };
    return caption(menuId) + QStringLiteral(" > ") + caption(itemId);
}

// Fills the Yes/No cells of the comparison columns that say whether a protector has a kind of
// data.
QString yesNo(bool value)
{
    return value ? gStrYes : gStrNo;
}

// A type that is neither plug nor muff (from a damaged file) shows empty rather
// than stopping the list.
QString typeText(const clsHP &protector)
{
    // GetTipeStr throws AppError for a type it cannot name; catching it here keeps one bad record
    // from stopping FillHPDList.
    try {
        return protector.GetTipeStr();
    } catch (const AppError &) {
        return QString();
    }
}

// Used by eventFilter, so switching to another window or opening a popup neither snapshots nor
// reformats a box. Tab, mouse and other reasons count as leaving.
bool isFocusChangeWithinWindow(const QFocusEvent *event)
{
    // Another window or a popup taking the focus is no leaving of the box.
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace

// The per-band boxes from the form are gathered into arrays so that loops can index them by band.
// The numeric boxes get this dialog as their event filter, an empty-database note is laid over the
// list, and the built-in sorting is replaced by the dialog's own.
frmHPD::frmHPD(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmHPD>())
{
    ui->setupUi(this);
    setWindowIcon(gObjAppIcon);
    txtOctMean = {ui->txtOctMean_0, ui->txtOctMean_1, ui->txtOctMean_2, ui->txtOctMean_3,
                  ui->txtOctMean_4, ui->txtOctMean_5, ui->txtOctMean_6, ui->txtOctMean_7};
    txtOctSD = {ui->txtOctSD_0, ui->txtOctSD_1, ui->txtOctSD_2, ui->txtOctSD_3,
                ui->txtOctSD_4, ui->txtOctSD_5, ui->txtOctSD_6, ui->txtOctSD_7};
    txtOctMeanUS = {ui->txtOctMeanUS_0, ui->txtOctMeanUS_1, ui->txtOctMeanUS_2, ui->txtOctMeanUS_3,
                    ui->txtOctMeanUS_4, ui->txtOctMeanUS_5, ui->txtOctMeanUS_6, ui->txtOctMeanUS_7};
    txtOctSDUS = {ui->txtOctSDUS_0, ui->txtOctSDUS_1, ui->txtOctSDUS_2, ui->txtOctSDUS_3,
                  ui->txtOctSDUS_4, ui->txtOctSDUS_5, ui->txtOctSDUS_6, ui->txtOctSDUS_7};
    txtHML = {ui->txtHML_0, ui->txtHML_1, ui->txtHML_2};
    // numericBoxes reads the arrays just filled, so the event filter can only be installed after
    // them.
    for (QLineEdit *box : numericBoxes())
        box->installEventFilter(this);

    // The note is a child of the list's viewport and lets clicks pass through. Its own layout
    // centres it, and ShowEmptyDatabaseNote shows it only when it has text.
    lblEmptyDatabase = new QLabel(ui->lvwHPD->viewport());
    lblEmptyDatabase->setObjectName(QStringLiteral("lblEmptyDatabase"));
    lblEmptyDatabase->setWordWrap(true);
    lblEmptyDatabase->setAlignment(Qt::AlignCenter);
    lblEmptyDatabase->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *noteLayout = new QVBoxLayout(ui->lvwHPD->viewport());
    noteLayout->setSizeConstraint(QLayout::SetNoConstraint);   // the list keeps its own sizes
    noteLayout->addWidget(lblEmptyDatabase);
    lblEmptyDatabase->hide();

    ui->lvwHPD->setColumnCount(kColumnCount);
    // With Qt's sorting on, a header click would sort by the clicked column itself. Here
    // lvwHPD_ColumnClick redirects level columns to their hidden copies, and sortList sorts
    // explicitly after every change.
    ui->lvwHPD->setSortingEnabled(false);   // the dialog sorts: the level columns sort by hidden copies
    ui->lvwHPD->header()->setSectionsClickable(true);
    ui->lvwHPD->header()->setSortIndicatorShown(true);
    ui->lvwHPD->header()->setStretchLastSection(false);

    // The handler named Click runs on every selection change, including one made in code, and
    // keeps the OK or Select button in step with the selection.
    connect(ui->lvwHPD, &QTreeWidget::itemSelectionChanged, this, &frmHPD::lvwHPD_Click);
    connect(ui->lvwHPD, &QTreeWidget::itemDoubleClicked, this, &frmHPD::lvwHPD_DblClick);
    connect(ui->lvwHPD->header(), &QHeaderView::sectionClicked, this, &frmHPD::lvwHPD_ColumnClick);
    connect(ui->cboCorrectionFactor, &QComboBox::currentIndexChanged, this, &frmHPD::cboCorrectionFactor_Click);
    connect(ui->chkUS, &QCheckBox::toggled, this, &frmHPD::chkUS_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmHPD::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmHPD::cmdCancel_Click);
    connect(ui->cmdNew, &QPushButton::clicked, this, &frmHPD::cmdNew_Click);
    connect(ui->cmdSelect, &QPushButton::clicked, this, &frmHPD::cmdSelect_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &frmHPD::cmdDelete_Click);
    connect(ui->cmdDownload, &QPushButton::clicked, this, &frmHPD::cmdDownload_Click);
}

frmHPD::~frmHPD() = default;

// ---------------------------------------------------------------------------
// Entry points and set-up

void frmHPD::ShowMaintenanceScreen(qint32 lngLeft, qint32 lngTop, const clsOptions &objOptions)
{
    // The options and log are only borrowed for the modal exec. The pointers are cleared
    // afterwards, and Maintenance leaves mObjLog null because no maintenance path reads it.
    mMode = Maintenance;
    mObjOptions = &objOptions;
    mObjLog = nullptr;
    SetupHPDScreen(lngLeft, lngTop);
    exec();
    mObjOptions = nullptr;
}

// Comparison needs both pointers: FillHPDList, SetItemProtection and the correction combo
// dereference the log and the options without a check.
void frmHPD::ShowHPDComparisonScreen(qint32 lngLeft, qint32 lngTop, const clsOptions &objOptions, const clsLog &objLog)
{
    mMode = Comparison;
    mObjOptions = &objOptions;
    mObjLog = &objLog;
    SetupHPDScreen(lngLeft, lngTop);
    exec();
    mObjOptions = nullptr;
    mObjLog = nullptr;
}

// The order matters. The list is cleared first, so the combo's RefreshProtectionColumn finds
// nothing to redo. The combo is filled before FillHPDList, because AddHPDListItem reads the
// current correction code. The columns are set up before the list is filled, and fitColumns runs
// before the dialog is sized.
void frmHPD::SetupHPDScreen(qint32 left, qint32 top)
{
    // What a previous showing listed belongs to another log or mode.
    ui->lvwHPD->clear();
    const bool comparison = mMode == Comparison;
    ui->fraCorrection->setVisible(comparison);
    ui->fraDetail->setVisible(!comparison);
    for (QWidget *w : {static_cast<QWidget *>(ui->cmdDownload), static_cast<QWidget *>(ui->cmdSelect),
                       static_cast<QWidget *>(ui->cmdNew)})
        w->setVisible(!comparison);
    int width = kMaintenanceWidth, height = kMaintenanceHeight;
    if (comparison) {
        // The saved or default correction factor has to be selected before the list is filled,
        // because every comparison row's level is computed under it.
        FillCorrectionFactorCombo();
        ui->cmdDelete->hide();
        ui->lvwHPD->setMinimumHeight(TwipsToPixels(kComparisonListHeight, this));
        width = kComparisonWidth;
        height = kComparisonHeight;
        // The chosen protector starts empty, and only cmdOK_Click sets it, so closing any other
        // way leaves no protector chosen.
        gObjHP.reset();
    } else {
        FillTypeCombo();
        ui->lvwHPD->setMinimumHeight(0);
        // The US boxes share the standard boxes' grid cells: one set shows at a time.
        ui->chkUS->setChecked(false);
        // Unchecking a box that is already unchecked emits no toggle, so the standard boxes are
        // shown explicitly. The setChecked on the next line then fires chkUS_Click only when the
        // US mode turns it on.
        ShowUSValues(false);
        ui->chkUS->setChecked(mObjOptions->IsUSHPDMode());
    }

    mBlnDatabaseChanged = false;
    LoadFormStrings(this);

    // Each showing starts sorted by name, ascending.
    mIntSortColumn = 0;
    mSortOrder = Qt::AscendingOrder;

    QStringList headings;
    std::vector<int> widths;
    headings << LoadResStringEx(4808) << LoadResStringEx(4837);
    widths = {kNameWidth, kNarrowWidth};
    if (comparison) {
        QString ratingHeading;
        // In a mode that is neither EU HSE nor US, the rating column gets an empty heading.
        if (mObjOptions->HPDCalc == clsOptions::eHPDModeEUHSE)
            ratingHeading = LoadResStringEx(4838) + QLatin1Char('?');
        else if (mObjOptions->IsUSHPDMode())
            ratingHeading = LoadResStringEx(4839) + QLatin1Char('?');
        headings << LoadResStringEx(4831) + QLatin1Char('?') << LoadResStringEx(4832) + QLatin1Char('?') << ratingHeading
                 << ReplaceIfPresent(gStrLeqTemplate, QStringLiteral("^"), QStringLiteral("A")) << resultName()
                 << QString() << QString() << QString();
        // The three zero widths hide columns 7 to 9: the two sort copies and one spare column.
        widths.insert(widths.end(), {kLevelWidth, kLevelWidth, kLevelWidth, kLevelWidth, kLevelWidth, 0, 0, 0});
    } else {
        for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
            headings << clsHP::BandLabel(k);
            widths.push_back(kNarrowWidth);
        }
    }
    ui->lvwHPD->setHeaderLabels(headings);
    mColumnWidths.clear();
    // A zero width hides the column. mColumnWidths keeps each width in pixels as fitColumns' lower
    // bound.
    for (int c = 0; c < kColumnCount; ++c) {
        const int w = widths[std::size_t(c)];
        ui->lvwHPD->setColumnHidden(c, w == 0);
        mColumnWidths.push_back(TwipsToPixels(w, this));
    }

    FillHPDList();
    SetEditState(HPDBrowse);

    // Activating the layout first sets the dialog's minimum from the list's new minimum size, and
    // resize cannot go below that minimum.
    if (layout())
        layout()->activate();
    resize(TwipsToPixels(width, this), TwipsToPixels(height, this));
    move(TwipsToPixels(left, this), TwipsToPixels(top, this));
}

QString frmHPD::resultName() const
{
    // Without options, -1 matches no mode, and the column gets an empty heading.
    switch (mObjOptions ? mObjOptions->HPDCalc : -1) {
    case clsOptions::eHPDModeEUHSE: return LoadResStringEx(4833);
    case clsOptions::eHPDModeUSOSHA: return LoadResStringEx(4823);
    case clsOptions::eHPDModeUSNIOSH: return LoadResStringEx(4824);
    default: return QString();
    }
}

// ShowDetails selects the type by findText on the stored text; a text matching neither item leaves
// the combo at -1, with no type.
void frmHPD::FillTypeCombo()
{
    ui->cboType->clear();
    ui->cboType->addItem(QStringLiteral("Earmuff"));
    ui->cboType->addItem(QStringLiteral("Earplug"));
}

// ---------------------------------------------------------------------------
// The list

void frmHPD::FillHPDList()
{
    // Called at set-up and after a download. It rebuilds every row from gColHPDs, then restores
    // the sort, the column widths and the note.
    ui->lvwHPD->clear();
    for (const auto &entry : gColHPDs) {
        const clsHP &protector = *entry.item;
        // In Comparison, a protector that no calculation method can compare with the log is left
        // out of the list. RefreshProtectionColumn then skips it because no item has its key.
        if (mMode == Comparison && mObjLog->HPDCalcMethodToUse(*mObjOptions, protector).isEmpty())
            continue;   // no method compares this protector with the log
        AddHPDListItem(protector);
    }
    sortList();
    fitColumns();
    // The list starts without a selection.
    ui->lvwHPD->clearSelection();
    ui->lvwHPD->setCurrentItem(nullptr);
    // Called directly so the OK or Select button is disabled even if clearing the selection raised
    // no signal.
    lvwHPD_Click();
    ShowEmptyDatabaseNote();
}

// An empty database shows how to add or download protectors, naming two menu items. A comparison
// that lists nothing while the database has protectors shows why. Any other case clears the note
// and hides it.
void frmHPD::ShowEmptyDatabaseNote()
{
    QString note;
    if (gColHPDs.isEmpty())
        note = FillMarks(LoadResStringEx(19301), menuPath(1003, 1093), menuPath(1004, 1123));
    else if (mMode == Comparison && mObjLog && mObjOptions && ui->lvwHPD->topLevelItemCount() == 0)
        note = NoComparisonNote();
    lblEmptyDatabase->setText(note);
    lblEmptyDatabase->setVisible(!note.isEmpty());
}

// The first rule whose method is the one chosen decides: a log lacking the method's measurement
// gets that rule's text, and otherwise the text says no protector has the method's values. A
// method no rule covers, e.g. "NRR" in EU mode, gets the general text.
QString frmHPD::NoComparisonNote() const
{
    // Why the method chosen in the settings compares no protector with the log:
    // the log has not measured what the method needs, or no protector has the
    // method's values.
    const QString settings = menuPath(1004, 1121);
    const clsLog &log = *mObjLog;
    const QString method = mObjOptions->HPDCalcMethod;
    const bool eu = mObjOptions->HPDCalc == clsOptions::eHPDModeEUHSE;
    const bool us = mObjOptions->IsUSHPDMode();
    struct Rule {
        bool chosen;
        bool logHasIt;
        qint32 needs;   // the text saying what the log lacks
    } const rules[] = {
        {eu && method == QLatin1String("HML"), log.IsHMLCalculateable(), 19310},
        {eu && method == QLatin1String("SNR"), log.IsSNRCalculateable(), 19311},
        {us && method == QLatin1String("NRR"), log.IsNRRCalculateable(), 19312},
    };
    for (const Rule &rule : rules) {
        if (!rule.chosen)
            continue;
        if (!rule.logHasIt)
            return ReplaceIfPresent(LoadResStringEx(rule.needs), QStringLiteral("^"), settings);
        return FillMarks(LoadResStringEx(19313), method, settings);
    }
    return ReplaceIfPresent(LoadResStringEx(19314), QStringLiteral("^"), settings);
}

// Builds one row but does not sort it; callers call sortList afterwards. Maintenance fills columns
// 2 onward with one mean and SD text per band, in the US or standard set as the options say.
// Comparison fills three Yes/No columns and then the levels.
void frmHPD::AddHPDListItem(const clsHP &protector)
{
    auto *item = new HPDListItem;
    item->setText(0, ShownName(protector.Name));
    item->setText(1, typeText(protector));
    if (mMode == Maintenance) {
        const bool us = mObjOptions->IsUSHPDMode();
        for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
            const float mean = us ? protector.MeanUS(k) : protector.Mean(k);
            const float sd = us ? protector.SDUS(k) : protector.SD(k);
            item->setText(k + 1, BandValuesText(mean, sd));
        }
    } else {
        const bool us = mObjOptions->IsUSHPDMode();
        item->setText(2, yesNo(us ? protector.HasOctavesUS() : protector.HasOctaves()));
        item->setText(3, yesNo(protector.HasHML()));
        item->setText(4, yesNo(us ? protector.HasNRR() : protector.HasSNR()));
        // The copies start empty, so a level that cannot be computed leaves its copy empty and it
        // sorts first.
        item->setText(kColLeqACopy, QString());
        item->setText(kColLevelCopy, QString());
        SetItemProtection(protector, item, currentCorrectionCode());
    }
    item->setData(0, Qt::UserRole, protectorKey(protector));
    ui->lvwHPD->addTopLevelItem(item);
}

// Writes each level twice, once as the visible text and once as the hidden copy with its numeric
// sort value. An empty visible level is what cmdOK_Click reads as "cannot be selected".
void frmHPD::SetItemProtection(const clsHP &protector, QTreeWidgetItem *item, qint32 code)
{
    // A log without an A-weighted channel (converted to another weighting) shows
    // the A-weighted level its bands give, as the comparison works with; one with
    // neither shows none rather than 0 dB.
    const std::optional<float> leqA = LogLevelA(*mObjLog);
    // The log's A-weighted level is the same on every row; it is repeated so it can be sorted and
    // compared beside each protector's result.
    item->setText(kColLeqA, leqA ? FormatPattern(double(*leqA), kLevelPattern) : QString());
    item->setText(kColLeqACopy, leqA ? FormatPattern(double(*leqA), kSortCopyPattern) : QString());
    setSortValue(item, kColLeqACopy, leqA);
    std::optional<float> level;
    try {
        // An empty optional means the protected level cannot be calculated under this correction
        // code, and the row shows no level.
        level = APL_PAR_ENL(protector, *mObjLog, *mObjOptions, code);
    } catch (const AppError &) {
        level = std::nullopt;   // a protector of unknown type under a rule that needs it: not calculable
    }
    item->setText(kColLevel, level ? FormatPattern(double(*level), kLevelPattern) : QString());
    item->setText(kColLevelCopy, level ? FormatPattern(double(*level), kSortCopyPattern) : QString());
    setSortValue(item, kColLevelCopy, level);
}

// Tries the code of each factor the combo offers. A conversion or calculation that throws counts
// as not calculable under that factor, and the loop moves on.
bool frmHPD::CalculableUnderAnyFactor(const clsHP &protector) const
{
    const QComboBox *cbo = ui->cboCorrectionFactor;
    for (int i = 0; i < cbo->count(); ++i) {
        try {
            const qint32 code = CorrectionCodeFromText(cbo->itemText(i), mObjOptions->HPDCalc);
            if (APL_PAR_ENL(protector, *mObjLog, *mObjOptions, code))
                return true;
        } catch (const AppError &) {
        }
    }
    return false;
}

// Runs when the correction factor changes. It recomputes the two level columns of every listed
// protector under the new code and re-sorts, because the level order may have changed.
void frmHPD::RefreshProtectionColumn()
{
    if (ui->lvwHPD->topLevelItemCount() == 0 || mMode != Comparison || !mObjLog)
        return;
    const qint32 code = currentCorrectionCode();
    for (const auto &entry : gColHPDs) {
        QTreeWidgetItem *item = itemWithKey(protectorKey(*entry.item));
        if (item)
            SetItemProtection(*entry.item, item, code);
    }
    sortList();
}

// The property must be set before sortItems, since HPDListItem::operator< reads the sort column
// from it during the sort.
void frmHPD::sortList()
{
    ui->lvwHPD->setProperty(kSortColumnProperty, mIntSortColumn);
    ui->lvwHPD->sortItems(mIntSortColumn, mSortOrder);
    // The arrow goes on the column the user clicked, not on its hidden copy.
    int shown = mIntSortColumn;
    // Column 7 shows its arrow on 5 and column 8 on 6, the visible level columns whose hidden
    // copies were sorted by.
    if (mMode == Comparison && (shown == kColLeqACopy || shown == kColLevelCopy))
        shown -= 2;
    ui->lvwHPD->header()->setSortIndicator(shown, mSortOrder);
}

// Called after every change of rows. Shrinking a column to fit its contents is undone by the
// designed minimum, so columns only ever reach at least their designed width.
void frmHPD::fitColumns()
{
    // The designed widths, or wider where a heading or a cell would be cut.
    QTreeWidget *list = ui->lvwHPD;
    int total = 0;
    for (int c = 0; c < kColumnCount && c < int(mColumnWidths.size()); ++c) {
        if (list->isColumnHidden(c))
            continue;
        list->resizeColumnToContents(c);
        const int width = std::max(list->columnWidth(c), mColumnWidths[std::size_t(c)]);
        list->setColumnWidth(c, width);
        total += width;
    }
    // Wide enough for every column, so the dialog grows rather than cutting them.
    list->setMinimumWidth(total + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
}

// The first selected item, or null when nothing is selected.
QTreeWidgetItem *frmHPD::selectedItem() const
{
    const QList<QTreeWidgetItem *> selected = ui->lvwHPD->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// A linear search of the top-level items by key; it returns null when no row carries the key.
QTreeWidgetItem *frmHPD::itemWithKey(const QString &key) const
{
    for (int i = 0; i < ui->lvwHPD->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ui->lvwHPD->topLevelItem(i);
        if (itemKey(item) == key)
            return item;
    }
    return nullptr;
}

// In Comparison this enables OK, and in Maintenance it enables Select, while an item is selected.
void frmHPD::lvwHPD_Click()
{
    QPushButton *button = mMode == Comparison ? ui->cmdOK : ui->cmdSelect;
    button->setEnabled(selectedItem() != nullptr);
}

// In Maintenance a double-click opens the selected protector for editing. SetEditState ignores the
// request when nothing is selected.
void frmHPD::lvwHPD_DblClick()
{
    if (mMode == Maintenance) {
        SetEditState(HPDEdit);
        return;
    }
    if (!selectedItem()) {
        ui->cmdOK->setEnabled(false);
        return;
    }
    cmdOK_Click();
}

// logicalIndex is 0-based and c is 1-based. A click on column 5 (c = 6) or column 6 (c = 7)
// targets the hidden copy two columns over, 7 or 8. A second click on the same column flips the
// order, while a new column keeps the current order.
void frmHPD::lvwHPD_ColumnClick(int logicalIndex)
{
    const int c = logicalIndex + 1;
    int target = c;
    if (mMode == Comparison && (c == kColLeqA + 1 || c == kColLevel + 1))
        target = c + 2;
    if (target - 1 == mIntSortColumn)
        mSortOrder = mSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        mIntSortColumn = target - 1;
    sortList();
}

// ---------------------------------------------------------------------------
// Correction factor

void frmHPD::FillCorrectionFactorCombo()
{
    // Filling and selecting happen with signals blocked, so RefreshProtectionColumn runs once,
    // after the choice is made. The saved factor is used when this log's list offers it; otherwise
    // the default code for the mode is used. The combo is left disabled when it offers fewer than
    // two factors.
    QComboBox *cbo = ui->cboCorrectionFactor;
    cbo->setEnabled(true);
    {
        const QSignalBlocker blocker(cbo);
        cbo->clear();
        cbo->addItems(CorrectionFactorTexts(mObjLog->IsOctaveLog(), mObjOptions->HPDCalc));
        const bool hse = mObjOptions->HPDCalc == clsOptions::eHPDModeEUHSE;
        const qint32 saved = ReadCorrectionSetting();
        const int index = cbo->findText(CorrectionTextFromCode(saved), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) {
            cbo->setCurrentIndex(index);
            gIntCorrectionFactor = saved;
        } else {
            cbo->setCurrentIndex(cbo->findText(CorrectionTextFromCode(hse ? 2 : 0), Qt::MatchExactly | Qt::MatchCaseSensitive));
            gIntCorrectionFactor = currentCorrectionCode();
        }
        // The factor shown at start is recorded, so closeDialog only stores a factor the user
        // changed.
        mIntShownCorrection = gIntCorrectionFactor;
    }
    // The selection made above counts as a choice: the levels follow it.
    RefreshProtectionColumn();
    const bool single = cbo->count() < 2;
    cbo->setEnabled(!single);
    ui->lblCorrectionFactor->setEnabled(!single);
}

// Without options, the code is read under EU HSE rules.
qint32 frmHPD::currentCorrectionCode() const
{
    return CorrectionCodeFromText(ui->cboCorrectionFactor->currentText(),
                                  mObjOptions ? mObjOptions->HPDCalc : clsOptions::eHPDModeEUHSE);
}

void frmHPD::cboCorrectionFactor_Click()
{
    RefreshProtectionColumn();
}

// ---------------------------------------------------------------------------
// Edit states and details

void frmHPD::SetEditState(qint32 state)
{
    QTreeWidgetItem *item = selectedItem();
    if (state == HPDEdit && !item)
        return;
    // Select stays disabled until a new selection enables it through lvwHPD_Click.
    ui->cmdSelect->setEnabled(false);

    const bool browse = state == HPDBrowse;
    ui->fraSelect->setEnabled(browse);
    ui->cmdSelect->setDefault(browse);
    ui->cmdNew->setEnabled(browse);
    ui->cmdDownload->setEnabled(IsDownloadHPDAvailable());

    const bool edit = state == HPDNew || state == HPDEdit;
    const std::vector<QWidget *> details = {
        ui->fraDetail, ui->fraName, ui->fraProtection, ui->chkUS, ui->fraHML, ui->lblName, ui->txtName,
        ui->lblType, ui->cboType, ui->lblHMLData, ui->lblSNR, ui->txtSNR, ui->lblNRR, ui->txtNRR,
        ui->lblMean, ui->lblSD, ui->lblFreq_0, ui->lblFreq_1, ui->lblFreq_2, ui->lblFreq_3, ui->lblFreq_4,
        ui->lblFreq_5, ui->lblFreq_6, ui->lblFreq_7, ui->lblHML_0, ui->lblHML_1, ui->lblHML_2};
    for (QWidget *w : details)
        w->setEnabled(edit);
    for (QLineEdit *box : numericBoxes())
        box->setEnabled(edit);
    ui->cmdOK->setEnabled(edit);
    ui->cmdOK->setDefault(edit);

    ui->cmdDelete->setVisible(state == HPDEdit);
    ui->cmdDelete->setEnabled(state == HPDEdit);

    mIntEditState = state;
    // The key is taken before the item is deselected. Deselecting it fires lvwHPD_Click, which
    // keeps Select disabled while the details are open.
    if (state == HPDEdit) {
        mStrEditedKey = itemKey(item);
        ShowDetails();
        item->setSelected(false);
    } else {
        mStrEditedKey.clear();
        ClearDetails(state);
    }
}

// A new entry starts every numeric box at EntryText(0), and browse leaves them empty. The focus
// snapshots are dropped, and the US check follows the options again.
void frmHPD::ClearDetails(qint32 state)
{
    const QString fill = state == HPDNew ? EntryText(0) : QString();
    ui->txtName->clear();
    ui->cboType->setCurrentIndex(-1);
    for (QLineEdit *box : numericBoxes())
        box->setText(fill);
    mEntryTags.clear();
    if (mObjOptions)
        ui->chkUS->setChecked(mObjOptions->IsUSHPDMode());
}

// The boxes are filled from EntriesShown, so DescribeChanges finds nothing when no box is touched.
// A key no longer in gColHPDs leaves the boxes as they were.
void frmHPD::ShowDetails()
{
    mEntryTags.clear();
    if (!gColHPDs.contains(mStrEditedKey))
        return;
    const clsHP &p = *gColHPDs.item(mStrEditedKey);
    // The texts the changes are told against: a box left as filled is unchanged.
    const HPDEntries shown = EntriesShown(p);
    ui->txtName->setText(shown.Name);
    ui->cboType->setCurrentIndex(ui->cboType->findText(shown.Type));
    for (std::size_t i = 0; i < clsHP::BandCount; ++i) {
        txtOctMean[i]->setText(shown.Mean[i]);
        txtOctSD[i]->setText(shown.SD[i]);
        txtOctMeanUS[i]->setText(shown.MeanUS[i]);
        txtOctSDUS[i]->setText(shown.SDUS[i]);
    }
    for (std::size_t i = 0; i < txtHML.size(); ++i)
        txtHML[i]->setText(shown.HML[i]);
    ui->txtSNR->setText(shown.SNR);
    ui->txtNRR->setText(shown.NRR);
    // A type that is neither plug nor muff (a damaged file) shows none, and says why.
    try {
        // This call is made only for its exception, which explains why the type combo shows no
        // type.
        p.GetTipeStr();
    } catch (const AppError &e) {
        ShowMessage(e.text(), MsgOkOnly, QString());
    }
}

// Shows either the standard or the US mean and SD boxes, since both sets share the same grid
// cells.
void frmHPD::ShowUSValues(bool blnUS)
{
    for (std::size_t i = 0; i < clsHP::BandCount; ++i) {
        txtOctMean[i]->setVisible(!blnUS);
        txtOctSD[i]->setVisible(!blnUS);
        txtOctMeanUS[i]->setVisible(blnUS);
        txtOctSDUS[i]->setVisible(blnUS);
    }
}

void frmHPD::chkUS_Click()
{
    ShowUSValues(ui->chkUS->isChecked());
}

// Covers every box that eventFilter formats, ValidateEntries reads and SetEditState enables; a new
// numeric box must be added here.
std::vector<QLineEdit *> frmHPD::numericBoxes() const
{
    std::vector<QLineEdit *> boxes;
    for (const auto *set : {&txtOctMean, &txtOctSD, &txtOctMeanUS, &txtOctSDUS, &txtHML})
        boxes.insert(boxes.end(), set->begin(), set->end());
    boxes.push_back(ui->txtSNR);
    boxes.push_back(ui->txtNRR);
    return boxes;
}

// The event is always passed on to QDialog, so the boxes still take and lose focus normally.
bool frmHPD::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        && isFocusChangeWithinWindow(static_cast<QFocusEvent *>(event))) {
        if (event->type() == QEvent::FocusIn)
            SelectEntryText(box);
        else
            FormatEntryText(box);
    }
    return QDialog::eventFilter(watched, event);
}

void frmHPD::SelectEntryText(QLineEdit *box)
{
    // The text at focus-in is the value FormatEntryText restores if the user leaves the box with
    // text that is not a number.
    mEntryTags.insert(box, box->text());
    // After the click that gave the focus has placed the cursor.
    QTimer::singleShot(0, box, &QLineEdit::selectAll);
}

// A number is rewritten in EntryText's form, e.g. "3" might become the same form as the other
// boxes. Any other text is replaced by the snapshot, or by an empty string when the box was never
// focused.
void frmHPD::FormatEntryText(QLineEdit *box)
{
    float value = 0;
    if (ReadEntryNumber(box->text(), &value))
        box->setText(EntryText(value));
    else
        box->setText(mEntryTags.value(box));   // the box keeps its last accepted value
}

HPDEntries frmHPD::entries() const
{
    HPDEntries e;
    e.Name = ui->txtName->text();
    // With no type selected, Type is empty rather than the text of the first item.
    e.Type = ui->cboType->currentIndex() < 0 ? QString() : ui->cboType->currentText();
    for (std::size_t i = 0; i < clsHP::BandCount; ++i) {
        e.Mean[i] = txtOctMean[i]->text();
        e.SD[i] = txtOctSD[i]->text();
        e.MeanUS[i] = txtOctMeanUS[i]->text();
        e.SDUS[i] = txtOctSDUS[i]->text();
    }
    for (std::size_t i = 0; i < e.HML.size(); ++i)
        e.HML[i] = txtHML[i]->text();
    e.SNR = ui->txtSNR->text();
    e.NRR = ui->txtNRR->text();
    return e;
}

// Null when a new protector is being entered, or when the edited key is no longer in gColHPDs.
const clsHP *frmHPD::editedProtector() const
{
    return !mStrEditedKey.isEmpty() && gColHPDs.contains(mStrEditedKey) ? gColHPDs.item(mStrEditedKey).get() : nullptr;
}

// An empty edited key tells the description that this is a new protector.
QString frmHPD::DescribeChanges() const
{
    return ::DescribeChanges(entries(), mStrEditedKey.isEmpty(), editedProtector());
}

// mValidation keeps the parsed result that StoreEntries writes later. If validation throws, the
// result is reset and code 1000 is returned, which cmdOK_Click treats as a failure like any
// nonzero code.
qint32 frmHPD::ValidateEntries(qint32 state)
{
    try {
        mValidation = ::ValidateEntries(entries(), state, gColHPDs, state == HPDEdit ? editedProtector() : nullptr);
        return mValidation.Code;
    } catch (const std::exception &) {
        mValidation = HPDValidation();
        return 1000;
    }
}

// ---------------------------------------------------------------------------
// Buttons

void frmHPD::cmdOK_Click()
{
    // In Comparison, OK accepts a row only when its protected level text is set. Otherwise one of
    // three messages explains the refusal: the log has nothing to protect from, no factor gives
    // this protector a level, or another factor would.
    if (mMode == Comparison) {
        QTreeWidgetItem *item = selectedItem();
        if (!item || !gColHPDs.contains(itemKey(item)))
            return;
        if (!item->text(kColLevel).isEmpty()) {
            gObjHP = gColHPDs.item(itemKey(item));
            gIntCorrectionFactor = currentCorrectionCode();
            closeDialog(QDialog::Accepted);
        } else if (!HasLevelToProtectFrom(*mObjLog)) {
            // No correction factor would help: the log holds nothing to lower.
            ShowMessage(ReplaceIfPresent(LoadResStringEx(19317), QStringLiteral("^"), ShownName(mObjLog->Name)),
                        MsgExclamation, QString());
        } else if (!CalculableUnderAnyFactor(*gColHPDs.item(itemKey(item)))) {
            // Another factor would not help either: the log's levels give this
            // protector nothing to work with.
            ShowMessage(FillMarks(LoadResStringEx(19320), item->text(0), QString(),
                                  ui->lvwHPD->headerItem()->text(kColLevel)),
                        MsgExclamation, QString());
        } else {
            ShowMessage(ui->lvwHPD->headerItem()->text(kColLevel)
                            + QStringLiteral(" could not be calculated using this correction factor, so cannot be selected"),
                        MsgExclamation, QString());
        }
        return;
    }

    // Every box is formatted first, so validation reads either a formatted number or the box's
    // last accepted text.
    for (QLineEdit *box : numericBoxes())
        FormatEntryText(box);
    const qint32 state = mStrEditedKey.isEmpty() ? HPDNew : HPDEdit;
    const qint32 code = ValidateEntries(state);
    if (code != 0) {
        const QString message = ValidationMessage(code, entries(), state == HPDEdit ? editedProtector() : nullptr);
        if (!message.isEmpty())
            ShowMessage(message, MsgInformation, QString());
        return;
    }

    std::shared_ptr<clsHP> protector;
    if (state == HPDNew) {
        // The new id is one above the largest in use: ids 3 and 7 give 8, and an empty database
        // gives 1. Ids are stored as qint16, so 32767 cannot be exceeded.
        qint32 largest = 0;
        for (const auto &entry : gColHPDs)
            largest = std::max<qint32>(largest, entry.item->HPDId);
        if (largest >= 32767) {
            ShowMessage(AppError(ErrOverflow).text(), MsgExclamation, QString());
            return;
        }
        protector = std::make_shared<clsHP>();
        protector->HPDId = qint16(largest + 1);
    } else {
        const QString changes = DescribeChanges();
        if (changes.isEmpty()) {
            // Nothing edited: the protector stays exactly as it was read.
            SetEditState(HPDBrowse);
            return;
        }
        if (ShowMessage(LoadResStringEx(4813) + QStringLiteral(" \r\n") + changes, MsgYesNo | MsgQuestion, QString())
            == AnswerNo)
            return;
        // The protector is looked up again after the question, since it is taken from gColHPDs by
        // key.
        if (!gColHPDs.contains(mStrEditedKey))
            return;
        protector = gColHPDs.item(mStrEditedKey);
    }

    // For an edit, protector is the object held in gColHPDs, so the stored entries change the
    // database's copy in place.
    StoreEntries(entries(), mValidation, *protector);
    mBlnDatabaseChanged = true;
    if (state == HPDNew)
        gColHPDs.add(protector, protectorKey(*protector));
    else
        delete itemWithKey(mStrEditedKey);
    AddHPDListItem(*protector);
    sortList();
    fitColumns();
    ShowEmptyDatabaseNote();
    SetEditState(HPDBrowse);
}

// Closes the dialog in Comparison or while browsing, since the selection frame is enabled only in
// browse. During an edit it returns to browse, asking first when there are unsaved changes.
void frmHPD::cmdCancel_Click()
{
    if (mMode == Comparison || ui->fraSelect->isEnabled()) {
        closeDialog(QDialog::Rejected);
        return;
    }
    if (!DescribeChanges().isEmpty()) {
        if (ShowMessage(LoadResStringEx(4811), MsgOkCancel | MsgInformation, windowTitle()) == AnswerOk)
            SetEditState(HPDBrowse);
        return;
    }
    SetEditState(HPDBrowse);
}

void frmHPD::cmdNew_Click()
{
    SetEditState(HPDNew);
}

void frmHPD::cmdSelect_Click()
{
    SetEditState(HPDEdit);
}

void frmHPD::cmdDelete_Click()
{
    // Deletes the edited protector both from gColHPDs and from the list, and marks the database
    // changed so closeDialog writes it.
    if (ShowMessage(LoadResStringEx(4812), MsgYesNo | MsgQuestion, QStringLiteral("Delete")) == AnswerNo)
        return;
    mBlnDatabaseChanged = true;
    if (gColHPDs.contains(mStrEditedKey))
        gColHPDs.remove(mStrEditedKey);
    delete itemWithKey(mStrEditedKey);
    ShowEmptyDatabaseNote();
    SetEditState(HPDBrowse);
}

void frmHPD::cmdDownload_Click()
{
    // Only a successful download refills the list, so the new protectors are shown before the
    // success message.
    if (!DownloadHPD(true))
        return;
    FillHPDList();
    ShowMessage(LoadResStringEx(8803), MsgInformation, QString());
}

// ---------------------------------------------------------------------------
// Closing

void frmHPD::reject()
{
    // Escape goes through Cancel, so during an edit it returns to browse instead of closing.
    cmdCancel_Click();
}

void frmHPD::closeEvent(QCloseEvent *event)
{
    // Only a detail frame with unsaved changes can stop the close, and only when the user does not
    // answer OK.
    if (editing() && ui->fraDetail->isEnabled() && !DescribeChanges().isEmpty()
        && ShowMessage(LoadResStringEx(4811), MsgOkCancel | MsgInformation, windowTitle()) != AnswerOk) {
        event->ignore();
        return;
    }
    closeDialog(QDialog::Rejected);
    event->accept();
}

void frmHPD::closeDialog(int result)
{
    // Only a factor chosen in this showing is stored: the one shown may stand in
    // for a stored factor this log cannot use, or another copy of the program
    // may have stored one since.
    if (mMode == Comparison && currentCorrectionCode() != mIntShownCorrection) {
        try {
            SaveCorrectionSetting(currentCorrectionCode());
        } catch (const AppError &e) {
            ShowMessage(e.text(), MsgExclamation, QString());
        }
    }
    // What this showing changed, and whatever an earlier save could not write.
    // The file is replaced whole or not at all; on failure the protectors stay in
    // memory, still due, and the next save writes them.
    if (HPDDatabaseHasChanges()) {
        try {
            SaveHPDDatabaseChanges();
        } catch (const AppError &e) {
            ShowMessage(e.text(), MsgExclamation, QString());
        }
    }
    // Ends the dialog only after both saves have been attempted; a failed save has already shown
    // its message, and the dialog still closes.
    QDialog::done(result);
}
