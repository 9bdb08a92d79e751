// The protector dialog driven offscreen as a user would, inside its modal loop:
// the list in both modes, entering, editing and deleting protectors, the
// correction factor, closing, and the database file it writes.

#include "ReportsTesting.h"
#include "OtherCopyLock.h"
#include "SaveLock.h"
#include "basHPDCorrection.h"
#include "basNumbers.h"
#include "clsLog.h"
#include "clsOptions.h"
#include "frmHPD.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

const std::vector<float> kQuietLevels = {70, 75, 80, 85, 88, 90, 89, 86, 80, 70};   // 31.5 Hz to 16 kHz
const std::vector<float> kQuietMeans = {15, 18, 22, 28, 32, 35, 40, 38};             // 63 Hz to 8 kHz

const QString kFoamPlugLine = QStringLiteral(
    "Foam, Plug X,0,20.1,3.1,22.4,3.3,25,2.9,28.7,3.5,30.2,3.2,33.9,3.6,40.3,4.1,38.6,4.4,1,30,25,22,1,29"
    ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");

template <typename T>
T *control(QWidget &dialog, const QString &name)
{
    T *w = dialog.findChild<T *>(name);
    EXPECT_NE(w, nullptr) << qPrintable(name);
    return w;
}

class DialogTest : public ProtectorTestBase {
protected:
    void SetUp() override
    {
        ProtectorTestBase::SetUp();
        options = std::make_unique<clsOptions>();
    }

    // A protector added to the database under the next key.
    std::shared_ptr<clsHP> addProtector(const QString &name, qint16 tipe = 0,
                                        const std::vector<float> &means = {}, float sd = 0)
    {
        auto hp = std::make_shared<clsHP>();
        hp->HPDId = qint16(gColHPDs.count() + 1);
        hp->Name = name;
        hp->Tipe = tipe;
        for (std::size_t i = 0; i < means.size(); ++i) {
            hp->setMean(qint16(i + 1), means[i]);
            hp->setSD(qint16(i + 1), sd);
        }
        gColHPDs.add(hp, QStringLiteral("~%1").arg(hp->HPDId));
        mustShip = true;
        return hp;
    }
    // The protectors added, as the test has set them up by the next showing, are
    // the database shipped with the program: what a showing's changes are
    // reckoned from, and what the user's copy is made of at its first save.
    void shipAddedProtectors()
    {
        if (mustShip)
            WriteHPDDatabase(gColHPDs, shippedDatabase());
        mustShip = false;
    }
    QString shippedDatabase() const { return QDir(programFolder.path()).filePath(HPDDatabaseFileName()); }

    static void octaveLog(clsLog &log, const std::vector<float> &levels = kQuietLevels)
    {
        log.setMode(clsLog::modeFullOctave());
        log.setFreqWeightA(QStringLiteral("Z"));
        for (std::size_t i = 0; i < levels.size(); ++i)
            log.LeqCumA(int(i) + 2).setValue(levels[i]);
    }

    // Shows the dialog and plays the user's part once it is up. A part that
    // leaves the dialog open fails the test, and the dialog is closed so it ends.
    void whileShown(const std::function<void()> &show, const std::function<void()> &user)
    {
        QTimer::singleShot(0, [&] {
            // Keys and focus reach the dialog once it is the active window.
            dlg->activateWindow();
            if (QApplication::activeModalWidget() != dlg.get())
                ADD_FAILURE() << "the dialog is not shown modally";
            else if (!QTest::qWaitForWindowActive(dlg.get()))
                ADD_FAILURE() << "the dialog did not become active";
            else
                user();
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dlg->done(QDialog::Rejected);
            }
        });
        show();
    }
    void maintenance(const std::function<void()> &user)
    {
        shipAddedProtectors();
        dlg = std::make_unique<frmHPD>();
        whileShown([&] { dlg->ShowMaintenanceScreen(500, 1500, *options); }, user);
    }
    void comparison(const clsLog &log, const std::function<void()> &user)
    {
        shipAddedProtectors();
        dlg = std::make_unique<frmHPD>();
        whileShown([&] { dlg->ShowHPDComparisonScreen(500, 1500, *options, log); }, user);
    }

    QTreeWidget *list() { return control<QTreeWidget>(*dlg, QStringLiteral("lvwHPD")); }
    QPushButton *button(const char *name) { return control<QPushButton>(*dlg, QString::fromLatin1(name)); }
    QLineEdit *box(const QString &name) { return control<QLineEdit>(*dlg, name); }
    QLineEdit *mean(int i) { return box(QStringLiteral("txtOctMean_%1").arg(i)); }
    QLineEdit *sd(int i) { return box(QStringLiteral("txtOctSD_%1").arg(i)); }
    QComboBox *combo(const char *name) { return control<QComboBox>(*dlg, QString::fromLatin1(name)); }

    QStringList column(int c)
    {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            texts << list()->topLevelItem(i)->text(c);
        return texts;
    }
    QStringList headings()
    {
        QStringList texts;
        for (int c = 0; c < list()->columnCount(); ++c)
            texts << list()->headerItem()->text(c);
        return texts;
    }
    QTreeWidgetItem *itemNamed(const QString &name)
    {
        const auto found = list()->findItems(name, Qt::MatchExactly, 0);
        EXPECT_EQ(found.size(), 1) << qPrintable(name);
        return found.isEmpty() ? nullptr : found.first();
    }
    void clickItem(QTreeWidgetItem *item)
    {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
    }
    void clickItem(const QString &name) { clickItem(itemNamed(name)); }
    void doubleClickItem(QTreeWidgetItem *item)
    {
        ASSERT_NE(item, nullptr);
        const QPoint at = list()->visualItemRect(item).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    }
    void doubleClickItem(const QString &name) { doubleClickItem(itemNamed(name)); }
    void clickHeading(int section)
    {
        QHeaderView *h = list()->header();
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Types into a box as a user does: click into it, select what is there,
    // type, and leave it with Tab.
    void enter(QLineEdit *edit, const QString &text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        type(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // Key presses carrying the text's characters, any of them (keyClicks sends
    // Latin-1 only).
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Picks a type with the arrow keys, from the top of the list.
    void chooseType(const QString &type)
    {
        QComboBox *cbo = combo("cboType");
        QTest::keyClick(cbo, Qt::Key_Home);
        for (int i = cbo->findText(type); i > 0; --i)
            QTest::keyClick(cbo, Qt::Key_Down);
        EXPECT_EQ(cbo->currentText(), type);
    }

    // The i-th message shown: its text, buttons and icon, and title.
    void expectMessage(int i, const QString &prompt, qint32 style, const QString &title = QStringLiteral("CorvexPro"))
    {
        ASSERT_GT(shell.messages.size(), i);
        EXPECT_EQ(shell.messages[i].prompt, prompt);
        EXPECT_EQ(shell.messages[i].style, style);
        EXPECT_EQ(shell.messages[i].title, title);
    }

    QByteArray userFile()
    {
        QFile f(UserHPDDatabasePath());
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<none>");
        return f.readAll();
    }

    std::unique_ptr<clsOptions> options;
    // A new dialog for each showing, as the View menu and the comparison tab make
    // one; what a showing hands back stays readable until the next.
    std::unique_ptr<frmHPD> dlg = std::make_unique<frmHPD>();
    bool mustShip = false;
};

// ---------------------------------------------------------------------------
// The list

TEST_F(DialogTest, MaintenanceListColumnsAndSorting)
{
    addProtector(QStringLiteral("beta"), 1, {20.1f, 22.4f, 25, 28.7f, 30.2f, 33.9f, 40.3f, 38.6f}, 3.1f);
    addProtector(QStringLiteral("Alpha"), 0, {10}, 1);
    auto gamma = addProtector(QStringLiteral("Gamma"), 0);
    gamma->setMeanUS(1, 12.5f);
    gamma->setSDUS(1, 2);
    for (const bool us : {false, true}) {
        SCOPED_TRACE(us ? "US rules" : "UK rules");
        options->HPDCalc = us ? clsOptions::eHPDModeUSNIOSH : clsOptions::eHPDModeEUHSE;
        maintenance([&] {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Hearing Protector Database"));
            EXPECT_EQ(headings(), (QStringList{"Name", "Type", "63Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz",
                                               "4kHz", "8kHz"}));
            for (int c = 0; c < 10; ++c)
                EXPECT_FALSE(list()->isColumnHidden(c)) << c;
            EXPECT_EQ(column(0), (QStringList{"Alpha", "beta", "Gamma"}));
            EXPECT_EQ(column(1), (QStringList{"Earplug", "Earmuff", "Earplug"}));
            if (us) {
                EXPECT_EQ(column(2), (QStringList{"0.0,0.0", "0.0,0.0", "12.5,2.0"}));
            } else {
                EXPECT_EQ(column(2), (QStringList{"10.0,1.0", "20.1,3.1", "0.0,0.0"}));
                EXPECT_EQ(itemNamed(QStringLiteral("beta"))->text(9), QStringLiteral("38.6,3.1"));
            }
            // The US set lies over the standard set; the options choose which shows.
            EXPECT_EQ(control<QCheckBox>(*dlg, QStringLiteral("chkUS"))->isChecked(), us);
            EXPECT_EQ(box(QStringLiteral("txtOctMeanUS_0"))->isVisible(), us);
            EXPECT_EQ(mean(0)->isVisible(), !us);

            // Browsing: no selection, the details locked.
            EXPECT_TRUE(list()->selectedItems().isEmpty());
            EXPECT_FALSE(button("cmdSelect")->isEnabled());
            EXPECT_TRUE(button("cmdNew")->isEnabled());
            EXPECT_FALSE(button("cmdOK")->isEnabled());
            EXPECT_FALSE(button("cmdDelete")->isVisible());
            EXPECT_FALSE(control<QGroupBox>(*dlg, QStringLiteral("fraDetail"))->isEnabled());
            EXPECT_FALSE(control<QWidget>(*dlg, QStringLiteral("fraCorrection"))->isVisible());

            clickItem(QStringLiteral("beta"));
            EXPECT_TRUE(button("cmdSelect")->isEnabled());

            clickHeading(1);   // by type
            EXPECT_EQ(column(1), (QStringList{"Earmuff", "Earplug", "Earplug"}));
            clickHeading(1);
            EXPECT_EQ(column(1), (QStringList{"Earplug", "Earplug", "Earmuff"}));
            clickHeading(0);   // another column keeps the order: descending
            EXPECT_EQ(column(0), (QStringList{"Gamma", "beta", "Alpha"}));
            click("cmdCancel");
        });
    }
    EXPECT_EQ(userFile(), QByteArray("<none>"));   // nothing changed, nothing written
}

TEST_F(DialogTest, ComparisonListLevelsAndChoice)
{
    auto plug = addProtector(QStringLiteral("Plug"), 0, kQuietMeans, 3);
    addProtector(QStringLiteral("SNR only")).get()->SNR = 25;   // no C channel: not comparable
    auto muff = addProtector(QStringLiteral("Muff"), 1, {20, 20, 20, 20, 20, 20, 20, 20}, 1);
    clsLog log;
    octaveLog(log);
    comparison(log, [&] {
        EXPECT_EQ(headings(), (QStringList{"Name", "Type", "Octave?", "HML?", "SNR?", "LAeq", "APL", "", "", ""}));
        for (int c = 7; c < 10; ++c)
            EXPECT_TRUE(list()->isColumnHidden(c)) << c;
        EXPECT_EQ(column(0), (QStringList{"Muff", "Plug"}));
        EXPECT_EQ(column(2), (QStringList{"Yes", "Yes"}));
        EXPECT_EQ(column(3), (QStringList{"No", "No"}));
        EXPECT_FALSE(control<QGroupBox>(*dlg, QStringLiteral("fraDetail"))->isVisible());
        EXPECT_FALSE(button("cmdNew")->isVisible());
        EXPECT_FALSE(button("cmdOK")->isEnabled());

        // Nothing stored: two standard deviations.
        QComboBox *cbo = combo("cboCorrectionFactor");
        EXPECT_EQ(cbo->currentText(), QStringLiteral("2 std devs"));
        EXPECT_EQ(dlg->gIntCorrectionFactor, 1);
        QTreeWidgetItem *plugItem = itemNamed(QStringLiteral("Plug"));
        EXPECT_EQ(plugItem->text(6), QStringLiteral("68.6 dB"));
        EXPECT_EQ(plugItem->text(8), QStringLiteral("000000068.6"));
        // A Z-weighted log has no A-weighted channel: its A level comes from its
        // octaves as the comparison takes them, 70 - 39.4, 75 - 26.2, 80 - 16.1,
        // 85 - 8.6, 88 - 3.2, 90, 89 + 1.2, 86 + 1.0, 80 - 1.1 and 70 - 6.6 dB(A),
        // energy-summed: 94.74 dB.
        EXPECT_EQ(plugItem->text(5), QStringLiteral("94.7 dB"));
        EXPECT_EQ(plugItem->text(7), QStringLiteral("000000094.7"));

        // Another factor recomputes the levels, not the log's own level.
        cbo->setCurrentIndex(cbo->findText(QStringLiteral("None")));
        EXPECT_EQ(plugItem->text(6), QStringLiteral("62.6 dB"));
        EXPECT_EQ(plugItem->text(5), QStringLiteral("94.7 dB"));

        // The level columns sort by their hidden copies: Plug (62.6) below Muff.
        const QString muffLevel = itemNamed(QStringLiteral("Muff"))->text(6);
        EXPECT_EQ(muffLevel, QStringLiteral("74.7 dB"));
        clickHeading(6);
        EXPECT_EQ(column(0), (QStringList{"Plug", "Muff"}));
        clickHeading(6);
        EXPECT_EQ(column(0), (QStringList{"Muff", "Plug"}));

        clickItem(QStringLiteral("Plug"));
        EXPECT_TRUE(button("cmdOK")->isEnabled());
        click("cmdOK");
    });
    EXPECT_EQ(dlg->gObjHP, plug);
    EXPECT_EQ(dlg->gIntCorrectionFactor, 0);
    EXPECT_EQ(ReadCorrectionSetting(), 0);
    EXPECT_EQ(muff->Name, QStringLiteral("Muff"));

    // A double click chooses too; Cancel leaves no protector.
    comparison(log, [&] {
        EXPECT_EQ(combo("cboCorrectionFactor")->currentText(), QStringLiteral("None"));
        doubleClickItem(QStringLiteral("Muff"));
    });
    EXPECT_EQ(dlg->gObjHP, muff);
    comparison(log, [&] { click("cmdCancel"); });
    EXPECT_EQ(dlg->gObjHP, nullptr);
    comparison(log, [&] { dlg->close(); });
    EXPECT_EQ(dlg->gObjHP, nullptr);
    EXPECT_EQ(userFile(), QByteArray("<none>"));
}

TEST_F(DialogTest, ComparisonWithoutAnyProtector)
{
    clsLog log;
    log.setMode(clsLog::modeBroadband());
    log.setFreqWeightA(QStringLiteral("A"));
    addProtector(QStringLiteral("Octaves only"), 0, kQuietMeans, 3);
    options->HPDCalc = clsOptions::eHPDModeUSOSHA;
    comparison(log, [&] {
        EXPECT_EQ(list()->topLevelItemCount(), 0);
        EXPECT_EQ(headings().at(4), QStringLiteral("NRR?"));
        EXPECT_EQ(headings().at(6), QStringLiteral("PAR"));
        EXPECT_FALSE(button("cmdOK")->isEnabled());
        click("cmdOK");   // nothing to choose: nothing happens
        EXPECT_TRUE(dlg->isVisible());
        click("cmdCancel");
    });
    EXPECT_EQ(dlg->gObjHP, nullptr);
}

// An empty database is no bare list: the list says so and where protectors come
// from, in both modes, until the database holds one again.
TEST_F(DialogTest, AnEmptyDatabaseSaysSoInTheList)
{
    const QString note = QStringLiteral(
        "The hearing protector database holds no protectors. Add one with New in View > Hearing Protector "
        "Database, or fetch the database with Tools > Download latest HPD.");
    // The note as it shows, "" when hidden; it fits the list's empty area.
    const auto shownNote = [&] {
        auto *label = control<QLabel>(*dlg, QStringLiteral("lblEmptyDatabase"));
        if (!label || !label->isVisible())
            return QString();
        EXPECT_TRUE(list()->viewport()->rect().contains(label->geometry()));
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the text is cut";
        return label->text();
    };
    clsLog log;
    octaveLog(log);
    comparison(log, [&] {
        EXPECT_EQ(shownNote(), note);
        EXPECT_FALSE(button("cmdOK")->isEnabled());
        click("cmdCancel");
    });

    SetDownloadHPDHook([&](bool) {
        auto hp = std::make_shared<clsHP>();
        hp->HPDId = 1;
        hp->Name = QStringLiteral("Downloaded");
        gColHPDs.add(hp, QStringLiteral("~1"));
        return true;
    });
    shell.answers = {AnswerOk, AnswerYes};
    maintenance([&] {
        EXPECT_EQ(shownNote(), note);
        click("cmdDownload");
        EXPECT_EQ(column(0), QStringList{"Downloaded"});
        EXPECT_EQ(shownNote(), "");
        // Deleting the last protector empties the database again.
        doubleClickItem(QStringLiteral("Downloaded"));
        click("cmdDelete");
        EXPECT_EQ(list()->topLevelItemCount(), 0);
        EXPECT_EQ(shownNote(), note);
        click("cmdCancel");
    });

    // Protectors that the log cannot be compared with leave the list empty, but
    // the database is not: the note says why instead.
    addProtector(QStringLiteral("SNR only")).get()->SNR = 25;
    comparison(log, [&] {
        EXPECT_EQ(list()->topLevelItemCount(), 0);
        EXPECT_EQ(shownNote(),
                  "No protector in the database can be compared with this log: an octave log needs a protector's "
                  "octave bands, and any other log a method that its levels allow (chosen in Tools > Settings) and "
                  "a protector with that method's values.");
        click("cmdCancel");
    });
}

// A list left empty by the method chosen in the settings says why, whichever
// method it is: the log has not measured the levels the method needs (HML for
// a log measured in C on its one channel), or no protector has the method's
// values. A list with a protector in it says nothing.
TEST_F(DialogTest, AnEmptyListSaysWhyTheMethodCannotCompare)
{
    auto hml = addProtector(QStringLiteral("Muff H30"));
    hml->High = 30;
    hml->Medium = 25;
    hml->Low = 20;
    const QString settings = QStringLiteral("Tools > Settings");
    struct Case {
        const char *what;
        qint16 rule;
        const char *method;
        const char *weightingA;   // channel A's; channel B is on when weightingB is given
        const char *weightingB;
        QString note;             // "" for a list with the protector
    } cases[] = {
        {"HML, a log in C on its one channel", clsOptions::eHPDModeEUHSE, "HML", "C", nullptr,
         QStringLiteral("The HML method needs a log measured A-weighted on one channel and C-weighted on the other: "
                        "this log has no such pair of channels. Choose another method in ")
             + settings + QLatin1Char('.')},
        {"HML, a log in A and C", clsOptions::eHPDModeEUHSE, "HML", "A", "C", QString()},
        {"SNR, a log in A on its one channel", clsOptions::eHPDModeEUHSE, "SNR", "A", nullptr,
         QStringLiteral("The SNR method needs a log's C-weighted level: this log has none. Choose another method in ")
             + settings + QLatin1Char('.')},
        {"SNR, a log in C: no protector has an SNR", clsOptions::eHPDModeEUHSE, "SNR", "C", nullptr,
         QStringLiteral("No protector in the database has the SNR values the method chosen in ") + settings
             + QStringLiteral(" needs.")},
        {"NRR, a log in Z", clsOptions::eHPDModeUSOSHA, "NRR", "Z", nullptr,
         QStringLiteral("The NRR method needs a log's A- or C-weighted level: this log has neither. Choose another "
                        "method in ")
             + settings + QLatin1Char('.')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        log.setFreqWeightA(QLatin1String(c.weightingA));
        log.LeqCumA(0).setValue(95);
        if (c.weightingB) {
            log.IsChannelBOn = true;
            log.setFreqWeightB(QLatin1String(c.weightingB));
            log.LeqCumB.setValue(98);
        }
        options->HPDCalc = c.rule;
        options->HPDCalcMethod = QLatin1String(c.method);
        comparison(log, [&] {
            auto *label = control<QLabel>(*dlg, QStringLiteral("lblEmptyDatabase"));
            const QString shown = label && label->isVisible() ? label->text() : QString();
            EXPECT_EQ(shown, c.note);
            EXPECT_EQ(list()->topLevelItemCount(), c.note.isEmpty() ? 1 : 0);
            click("cmdCancel");
        });
    }
}

// A type the program does not know (from a damaged file) leaves its cell empty
// and, where a rule needs the type, the level too; the list still opens.
TEST_F(DialogTest, UnknownTypeDoesNotStopTheList)
{
    clsLog log;
    log.setMode(clsLog::modeBroadband());
    log.setFreqWeightA(QStringLiteral("A"));
    log.LeqCumA(0).setValue(95);
    log.DoseMTCumA().setValue(200);
    log.StartDate.setDate(QStringLiteral("01/03/2024"));
    log.EndDate.setDate(QStringLiteral("01/03/2024"));
    log.StartTime.setTime(QStringLiteral("08:00:00"));
    log.EndTime.setTime(QStringLiteral("16:00:00"));
    auto odd = addProtector(QStringLiteral("Odd"), 7);
    odd->NRR = 29;
    options->HPDCalc = clsOptions::eHPDModeUSNIOSH;
    comparison(log, [&] {
        QTreeWidgetItem *item = itemNamed(QStringLiteral("Odd"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(1), QString());
        EXPECT_EQ(item->text(4), QStringLiteral("Yes"));
        EXPECT_EQ(item->text(6), QString());
        click("cmdCancel");
    });
    maintenance([&] {
        EXPECT_EQ(column(1), QStringList{QString()});
        doubleClickItem(QStringLiteral("Odd"));
        // The details show what they can and say why the rest is missing.
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_TRUE(shell.messages[0].prompt.startsWith(QStringLiteral("5: "))) << qPrintable(shell.messages[0].prompt);
        EXPECT_EQ(box(QStringLiteral("txtName"))->text(), QStringLiteral("Odd"));
        click("cmdCancel");
        click("cmdCancel");
    });
}

// A broadband log measured only in C has no A-weighted level to show, nor bands
// to work one out from: the cell stays empty rather than reading 0 dB, and sorts
// before every level.
TEST_F(DialogTest, ALogWithoutAnyALevelShowsNone)
{
    clsLog log;
    log.setMode(clsLog::modeBroadband());
    log.setFreqWeightA(QStringLiteral("C"));
    log.LeqCumA(0).setValue(98);
    addProtector(QStringLiteral("Band plug")).get()->SNR = 29;
    comparison(log, [&] {
        QComboBox *cbo = combo("cboCorrectionFactor");
        cbo->setCurrentIndex(cbo->findText(QStringLiteral("None")));
        QTreeWidgetItem *item = itemNamed(QStringLiteral("Band plug"));
        EXPECT_EQ(item->text(5), QString());
        EXPECT_EQ(item->text(7), QString());
        EXPECT_EQ(item->text(6), QStringLiteral("69.0 dB"));   // 98 - 29
        click("cmdCancel");
    });
}

// A protected level of 0 dB or below is a level like any other: listed, sorted
// by its value and chosen. A log of LCeq 30 dB, protectors rated by SNR.
TEST_F(DialogTest, ALevelOfZeroOrBelowIsListedSortedAndChosen)
{
    clsLog log;
    log.setMode(clsLog::modeBroadband());
    log.setFreqWeightA(QStringLiteral("C"));
    log.LeqCumA(0).setValue(30);
    struct Case {
        const char *name;
        float snr;
        const char *listed, *copy;
    };
    const Case cases[] = {
        {"Five", 25, "5.0 dB", "000000005.0"},
        {"Zero", 30, "0.0 dB", "000000000.0"},
        {"Half below", 30.5f, "-0.5 dB", "-000000000.5"},
        {"One below", 31, "-1.0 dB", "-000000001.0"},
        // 31.05 as a float lies just below 31.05: the level just above -1.05.
        {"Just past one below", 31.05f, "-1.0 dB", "-000000001.0"},
        {"Forty below", 70, "-40.0 dB", "-000000040.0"},
    };
    std::shared_ptr<clsHP> oneBelow;
    for (const Case &c : cases) {
        auto hp = addProtector(QString::fromLatin1(c.name));
        hp->SNR = c.snr;
        if (c.snr == 31)
            oneBelow = hp;
    }
    comparison(log, [&] {
        QComboBox *cbo = combo("cboCorrectionFactor");
        cbo->setCurrentIndex(cbo->findText(QStringLiteral("None")));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            QTreeWidgetItem *item = itemNamed(QString::fromLatin1(c.name));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text(6), QString::fromLatin1(c.listed));
            EXPECT_EQ(item->text(8), QString::fromLatin1(c.copy));
        }
        // By level, lowest first, then highest first.
        const QStringList ascending = {"Forty below", "Just past one below", "One below", "Half below", "Zero", "Five"};
        clickHeading(6);
        EXPECT_EQ(column(0), ascending);
        clickHeading(6);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(column(0), descending);

        clickItem(QStringLiteral("One below"));
        click("cmdOK");
    });
    EXPECT_TRUE(shell.messages.isEmpty()) << qPrintable(shell.messages.value(0).prompt);
    EXPECT_EQ(dlg->gObjHP, oneBelow);
    EXPECT_EQ(dlg->gIntCorrectionFactor, 0);
}

// A level that cannot be computed under the chosen factor cannot be chosen.
TEST_F(DialogTest, UncomputableLevelBlocksTheChoice)
{
    clsLog log;
    octaveLog(log);
    log.setFreqWeightA(QStringLiteral("A"));
    log.setFreqWeightB(QStringLiteral("C"));
    log.IsChannelBOn = true;
    log.LeqCumA(0).setValue(95);
    log.LeqCumB.setValue(98);
    auto hml = addProtector(QStringLiteral("HML muff"), 1);
    hml->High = 30;
    hml->Medium = 25;
    hml->Low = 20;
    comparison(log, [&] {
        QTreeWidgetItem *item = itemNamed(QStringLiteral("HML muff"));
        EXPECT_EQ(item->text(3), QStringLiteral("Yes"));
        EXPECT_EQ(item->text(5), QStringLiteral("95.0 dB"));
        EXPECT_EQ(item->text(6), QString());   // two deviations mean nothing to HML
        clickItem(QStringLiteral("HML muff"));
        click("cmdOK");
        ASSERT_EQ(shell.messages.size(), 1);
        expectMessage(0, QStringLiteral("APL could not be calculated using this correction factor, so cannot be selected"),
                      MsgExclamation);
        EXPECT_TRUE(dlg->isVisible());

        QComboBox *cbo = combo("cboCorrectionFactor");
        cbo->setCurrentIndex(cbo->findText(QStringLiteral("4dB")));
        EXPECT_EQ(item->text(6), QStringLiteral("74.6 dB"));   // 70.625 + 4
        click("cmdOK");
    });
    EXPECT_EQ(dlg->gObjHP, hml);
    EXPECT_EQ(dlg->gIntCorrectionFactor, 2);
}

TEST_F(DialogTest, CorrectionFactorOffersAndRemembers)
{
    struct Case {
        const char *name;
        bool octave;
        qint16 rule;
        const char *stored;   // nullptr: nothing stored
        QStringList texts;
        const char *current;
        qint32 code;
        bool enabled;
    };
    const Case cases[] = {
        {"octave log, UK, nothing stored", true, clsOptions::eHPDModeEUHSE, nullptr,
         {"1 std dev", "2 std devs", "None", "4dB"}, "2 std devs", 1, true},
        {"broadband log, OSHA", false, clsOptions::eHPDModeUSOSHA, "1", {"None"}, "None", 0, false},
        {"broadband log, UK, two deviations stored", false, clsOptions::eHPDModeEUHSE, "1", {"None", "4dB"}, "4dB", 2,
         true},
        {"octave log, NIOSH, 4 dB stored", true, clsOptions::eHPDModeUSNIOSH, "2", {"1 std dev", "2 std devs", "None"},
         "None", 0, true},
        {"octave log, UK, one deviation stored", true, clsOptions::eHPDModeEUHSE, "3",
         {"1 std dev", "2 std devs", "None", "4dB"}, "1 std dev", 3, true},
        {"octave log, UK, no whole code stored", true, clsOptions::eHPDModeEUHSE, "2.5",
         {"1 std dev", "2 std devs", "None", "4dB"}, "2 std devs", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto settings = OpenSettings();
            settings->remove(QStringLiteral("Preferences/Correction"));
            if (c.stored)
                settings->setValue(QStringLiteral("Preferences/Correction"), QString::fromLatin1(c.stored));
            settings->sync();
        }
        clsLog log;
        if (c.octave)
            octaveLog(log);
        else
            log.setMode(clsLog::modeBroadband());
        options->HPDCalc = c.rule;
        comparison(log, [&] {
            QComboBox *cbo = combo("cboCorrectionFactor");
            QStringList texts;
            for (int i = 0; i < cbo->count(); ++i)
                texts << cbo->itemText(i);
            EXPECT_EQ(texts, c.texts);
            EXPECT_EQ(cbo->currentText(), QLatin1String(c.current));
            EXPECT_EQ(dlg->gIntCorrectionFactor, c.code);
            EXPECT_EQ(cbo->isEnabled(), c.enabled);
            EXPECT_EQ(control<QLabel>(*dlg, QStringLiteral("lblCorrectionFactor"))->isEnabled(), c.enabled);
            EXPECT_EQ(control<QLabel>(*dlg, QStringLiteral("lblCorrectionFactor"))->text(),
                      QStringLiteral("Correction Factor"));
            click("cmdCancel");
        });
        // A closing without a choice leaves the stored factor as it was, one this
        // log cannot use too.
        const QVariant after = OpenSettings()->value(QStringLiteral("Preferences/Correction"));
        EXPECT_EQ(after.isValid() ? after.toString() : QString(), c.stored ? QString::fromLatin1(c.stored) : QString());
    }
}

// The factor is stored when the user chooses one, and only then: a showing of
// this copy that leaves the list alone does not undo what another copy (or
// another showing) stored meanwhile.
TEST_F(DialogTest, OnlyAChosenCorrectionFactorIsStored)
{
    addProtector(QStringLiteral("Plug"), 0, kQuietMeans, 3);
    clsLog octave;
    octaveLog(octave);
    clsLog broadband;
    broadband.setMode(clsLog::modeBroadband());
    options->HPDCalc = clsOptions::eHPDModeEUHSE;
    const auto stored = [] { return OpenSettings()->value(QStringLiteral("Preferences/Correction")).toString(); };
    const auto storeElsewhere = [](const char *code) {
        auto settings = OpenSettings();
        settings->setValue(QStringLiteral("Preferences/Correction"), QString::fromLatin1(code));
        settings->sync();
    };

    comparison(octave, [&] {
        QComboBox *cbo = combo("cboCorrectionFactor");
        cbo->setCurrentIndex(cbo->findText(QStringLiteral("1 std dev")));
        click("cmdCancel");
    });
    EXPECT_EQ(stored(), QStringLiteral("3"));

    // "1 std dev" is no choice for a broadband log: it shows 4 dB and keeps the
    // stored factor for the next octave log.
    comparison(broadband, [&] {
        EXPECT_EQ(combo("cboCorrectionFactor")->currentText(), QStringLiteral("4dB"));
        click("cmdCancel");
    });
    EXPECT_EQ(stored(), QStringLiteral("3"));
    comparison(octave, [&] {
        EXPECT_EQ(combo("cboCorrectionFactor")->currentText(), QStringLiteral("1 std dev"));
        click("cmdCancel");
    });

    // Another copy stores "None" while this one shows "1 std dev".
    comparison(octave, [&] {
        storeElsewhere("0");
        clickItem(QStringLiteral("Plug"));
        click("cmdOK");
    });
    EXPECT_EQ(stored(), QStringLiteral("0"));

    // A choice made in this copy is stored over the other's.
    comparison(octave, [&] {
        storeElsewhere("2");
        QComboBox *cbo = combo("cboCorrectionFactor");
        cbo->setCurrentIndex(cbo->findText(QStringLiteral("2 std devs")));
        dlg->close();
    });
    EXPECT_EQ(stored(), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------
// Entering protectors

// The whole entry of a new protector, as typed under either decimal separator,
// ends as one line of the file, which reads back.
TEST_F(DialogTest, NewProtectorIsWrittenToTheFile)
{
    for (const char *sep : {".", ","}) {
        SCOPED_TRACE(sep);
        gStrDecimalSep = QString::fromLatin1(sep);
        gColHPDs.clear();
        QFile::remove(UserHPDDatabasePath());
        auto typed = [&](const char *text) { return QString::fromLatin1(text).replace(QLatin1Char('.'), gStrDecimalSep); };
        const char *means[] = {"20.1", "22.4", "25", "28.7", "30.2", "33.9", "40.3", "38.6"};
        const char *sds[] = {"3.1", "3.3", "2.9", "3.5", "3.2", "3.6", "4.1", "4.4"};
        maintenance([&] {
            click("cmdNew");
            EXPECT_EQ(dlg->EditState(), HPDNew);
            EXPECT_EQ(mean(3)->text(), typed("0.0"));
            EXPECT_TRUE(button("cmdOK")->isEnabled());
            EXPECT_FALSE(control<QGroupBox>(*dlg, QStringLiteral("fraSelect"))->isEnabled());
            EXPECT_EQ(dlg->DescribeChanges(), QStringLiteral("Entries have been made"));

            QTest::keyClicks(box(QStringLiteral("txtName")), QStringLiteral("Foam, Plug X"));
            chooseType(QStringLiteral("Earplug"));
            for (int i = 0; i < 8; ++i) {
                enter(mean(i), typed(means[i]));
                enter(sd(i), typed(sds[i]));
            }
            EXPECT_EQ(mean(2)->text(), typed("25.0"));
            enter(box(QStringLiteral("txtHML_0")), QStringLiteral("30"));
            enter(box(QStringLiteral("txtHML_1")), QStringLiteral("25"));
            enter(box(QStringLiteral("txtHML_2")), QStringLiteral("22"));
            enter(box(QStringLiteral("txtSNR")), QStringLiteral("29"));
            click("cmdOK");
            EXPECT_TRUE(shell.messages.isEmpty());
            EXPECT_EQ(dlg->EditState(), HPDBrowse);
            EXPECT_EQ(column(0), QStringList{"Foam, Plug X"});
            // Mean and deviation are joined by a sign that is not the decimal one.
            EXPECT_EQ(itemNamed(QStringLiteral("Foam, Plug X"))->text(2),
                      QString::fromLatin1(*sep == ',' ? "20,1;3,1" : "20.1,3.1"));
            EXPECT_EQ(userFile(), QByteArray("<none>"));   // written when the dialog closes
            click("cmdCancel");
        });
        EXPECT_EQ(userFile(), kFoamPlugLine.toLatin1());
        ASSERT_TRUE(LoadHPDDatabase(true));
        ASSERT_EQ(gColHPDs.count(), 1);
        EXPECT_EQ(gColHPDs.item(1)->Name, QStringLiteral("Foam, Plug X"));
        EXPECT_FLOAT_EQ(gColHPDs.item(1)->Mean(1), 20.1f);
    }
}

// A box cannot be left empty or with text that is no protector value: it takes
// back the text it had when it got the focus.
TEST_F(DialogTest, NumericBoxesKeepTheirLastAcceptedValue)
{
    maintenance([&] {
        click("cmdNew");
        struct Case {
            const char *typed, *shown;
        };
        const Case cases[] = {{"7", "7.0"}, {"abc", "7.0"}, {"", "7.0"}, {"1E+40", "7.0"}, {"12.345", "12.3"},
                              {"-0", "0.0"}};
        for (const Case &c : cases) {
            enter(mean(0), QString::fromLatin1(c.typed));
            EXPECT_EQ(mean(0)->text(), QLatin1String(c.shown)) << c.typed;
        }
        enter(box(QStringLiteral("txtName")), QStringLiteral("  "));   // the name is free text
        EXPECT_EQ(box(QStringLiteral("txtName"))->text(), QStringLiteral("  "));
        shell.answers = {AnswerOk};
        click("cmdCancel");
        click("cmdCancel");
    });
}

TEST_F(DialogTest, InvalidEntriesAreNotStored)
{
    addProtector(QStringLiteral("Kept"), 0, kQuietMeans, 3);
    struct Case {
        const char *name;
        std::function<void()> entry;
        const char *message;
    };
    // A name and a type, so that only the entry under test is wrong.
    auto nameAndType = [&] {
        box(QStringLiteral("txtName"))->setText(QStringLiteral("New"));
        chooseType(QStringLiteral("Earmuff"));
    };
    const Case cases[] = {
        {"no name", [] {}, "A name has not been entered"},
        {"name in use",
         [&] {
             box(QStringLiteral("txtName"))->setText(QStringLiteral("Kept"));
             chooseType(QStringLiteral("Earmuff"));
         },
         "This name is already in use!"},
        {"no type", [&] { box(QStringLiteral("txtName"))->setText(QStringLiteral("New")); },
         "An instrument type has not been entered"},
        {"means in bands 1 to 3 only",
         [&] {
             nameAndType();
             for (int i = 3; i < 8; ++i)
                 mean(i)->clear();
         },
         "All mean entries must be numeric"},
        {"deviations in band 1 only",
         [&] {
             nameAndType();
             for (int i = 1; i < 8; ++i)
                 sd(i)->clear();
         },
         "All standard deviation entries must be numeric"},
        {"an HML value",
         [&] {
             nameAndType();
             box(QStringLiteral("txtHML_1"))->clear();
         },
         "All HML entries must be numeric"},
    };
    maintenance([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            shell.messages.clear();
            click("cmdNew");
            c.entry();
            click("cmdOK");
            ASSERT_EQ(shell.messages.size(), 1);
            expectMessage(0, QLatin1String(c.message), MsgInformation);
            EXPECT_EQ(dlg->EditState(), HPDNew);
            EXPECT_EQ(gColHPDs.count(), 1);
            shell.answers = {AnswerOk};
            click("cmdCancel");   // "Lose Changes?"
            EXPECT_EQ(dlg->EditState(), HPDBrowse);
        }
        // The SNR and NRR boxes cannot be left holding text by typing; checked as they stand.
        click("cmdNew");
        box(QStringLiteral("txtName"))->setText(QStringLiteral("New"));
        chooseType(QStringLiteral("Earmuff"));
        box(QStringLiteral("txtSNR"))->setText(QStringLiteral("abc"));
        EXPECT_EQ(dlg->ValidateEntries(HPDNew), 600);
        box(QStringLiteral("txtNRR"))->setText(QStringLiteral("abc"));
        EXPECT_EQ(dlg->ValidateEntries(HPDNew), 601);
        shell.answers = {AnswerOk};
        click("cmdCancel");
        click("cmdCancel");
    });
    EXPECT_EQ(userFile(), QByteArray("<none>"));
}

// ---------------------------------------------------------------------------
// Editing, cancelling, closing, deleting

TEST_F(DialogTest, EditingAskedBeforeReplacing)
{
    auto plug = addProtector(QStringLiteral("Plug"), 0, {20.1f, 22.4f, 25, 28.7f, 30.2f, 33.9f, 40.3f, 38.6f}, 3.1f);
    addProtector(QStringLiteral("Other"), 1);
    maintenance([&] {
        EXPECT_EQ(column(0), (QStringList{"Other", "Plug"}));
        clickItem(QStringLiteral("Plug"));
        click("cmdSelect");
        EXPECT_EQ(dlg->EditState(), HPDEdit);
        EXPECT_TRUE(list()->selectedItems().isEmpty());
        EXPECT_TRUE(button("cmdDelete")->isVisible());
        EXPECT_EQ(box(QStringLiteral("txtName"))->text(), QStringLiteral("Plug"));
        EXPECT_EQ(combo("cboType")->currentText(), QStringLiteral("Earplug"));
        EXPECT_EQ(mean(0)->text(), QStringLiteral("20.1"));
        EXPECT_EQ(box(QStringLiteral("txtHML_0"))->text(), QStringLiteral("0.0"));
        EXPECT_TRUE(dlg->DescribeChanges().isEmpty());

        enter(mean(0), QStringLiteral("21"));
        enter(box(QStringLiteral("txtName")), QStringLiteral("Other"));   // a name in use may be taken by an edit
        const QString changes = QStringLiteral("Name: Plug with Other\r\n63Hz Mean Attenuation(EU): 20.1 with 21.0\r\n");
        EXPECT_EQ(dlg->DescribeChanges(), changes);
        shell.answers = {AnswerNo};
        click("cmdOK");
        ASSERT_EQ(shell.messages.size(), 1);
        expectMessage(0, QStringLiteral("Replace: \r\n") + changes, MsgYesNo | MsgQuestion);
        EXPECT_EQ(dlg->EditState(), HPDEdit);
        EXPECT_FLOAT_EQ(plug->Mean(1), 20.1f);

        shell.answers = {AnswerYes};
        click("cmdOK");
        EXPECT_EQ(dlg->EditState(), HPDBrowse);
        EXPECT_FLOAT_EQ(plug->Mean(1), 21);
        EXPECT_EQ(plug->Name, QStringLiteral("Other"));
        EXPECT_EQ(column(0), (QStringList{"Other", "Other"}));
        EXPECT_EQ(column(2), (QStringList{"0.0,0.0", "21.0,3.1"}));

        // Selected and left unchanged: OK asks nothing.
        shell.messages.clear();
        doubleClickItem(list()->topLevelItem(1));
        click("cmdOK");
        EXPECT_TRUE(shell.messages.isEmpty());
        click("cmdCancel");
    });
    EXPECT_TRUE(userFile().startsWith("Other,0,21,3.1,22.4,"));
}

TEST_F(DialogTest, CancelAndCloseWhileEditing)
{
    addProtector(QStringLiteral("Plug"), 0, kQuietMeans, 3);
    maintenance([&] {
        // Unchanged details: back to browsing without a question.
        clickItem(QStringLiteral("Plug"));
        click("cmdSelect");
        click("cmdCancel");
        EXPECT_TRUE(shell.messages.isEmpty());
        EXPECT_EQ(dlg->EditState(), HPDBrowse);

        // A new entry always has changes: Cancel of the question keeps it.
        click("cmdNew");
        shell.answers = {AnswerCancel};
        click("cmdCancel");
        ASSERT_EQ(shell.messages.size(), 1);
        expectMessage(0, QStringLiteral("Lose Changes?"), MsgOkCancel | MsgInformation,
                      QStringLiteral("Hearing Protector Database"));
        EXPECT_EQ(dlg->EditState(), HPDNew);

        // The close box asks the same; only OK closes. Escape acts as Cancel.
        shell.answers = {AnswerCancel};
        dlg->close();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(shell.messages.size(), 2);
        shell.answers = {AnswerOk};
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        EXPECT_EQ(dlg->EditState(), HPDBrowse);
        EXPECT_TRUE(dlg->isVisible());
        click("cmdNew");
        shell.answers = {AnswerOk};
        dlg->close();
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_EQ(userFile(), QByteArray("<none>"));
}

// A value being typed into a box, the box not yet left, is the protector's
// for OK (clicked, or Enter), and a change that Cancel and the close box ask
// about before it is lost.
TEST_F(DialogTest, AValueBeingTypedIsStoredByOkAndAskedAboutBeforeItIsLost)
{
    struct Case {
        const char *what;
        std::function<void(frmHPD &, QLineEdit *)> give;
        bool stored;   // else asked about and kept (Cancel answered)
    };
    const Case cases[] = {
        {"OK clicked", [&](frmHPD &, QLineEdit *) { click("cmdOK"); }, true},
        {"Enter", [](frmHPD &, QLineEdit *box) { QTest::keyClick(box, Qt::Key_Return); }, true},
        {"Cancel", [&](frmHPD &, QLineEdit *) { click("cmdCancel"); }, false},
        {"the close box", [](frmHPD &d, QLineEdit *) { d.close(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gColHPDs.clear();
        QFile::remove(UserHPDDatabasePath());
        const auto plug = addProtector(QStringLiteral("Plug"), 0, kQuietMeans, 3);
        maintenance([&] {
            clickItem(QStringLiteral("Plug"));
            click("cmdSelect");
            QLineEdit *box = mean(2);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            type(box, QStringLiteral("25"));
            ASSERT_TRUE(box->hasFocus());
            shell.messages.clear();
            shell.answers = {c.stored ? AnswerYes : AnswerCancel};
            c.give(*dlg, box);
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(shell.messages[0].prompt.section(QLatin1Char(' '), 0, 0),
                      QLatin1String(c.stored ? "Replace:" : "Lose"));
            if (c.stored) {
                EXPECT_FLOAT_EQ(plug->Mean(3), 25.0f);
                EXPECT_EQ(dlg->EditState(), HPDBrowse);
            } else {
                EXPECT_FLOAT_EQ(plug->Mean(3), 22.0f);
                EXPECT_EQ(dlg->EditState(), HPDEdit);
                EXPECT_TRUE(box->text().startsWith(QStringLiteral("25"))) << qPrintable(box->text());
                shell.answers = {AnswerOk};
            }
            if (dlg->isVisible())
                click("cmdCancel");
            if (dlg->isVisible())
                click("cmdCancel");
        });
    }
}

TEST_F(DialogTest, DeletingWritesTheRest)
{
    addProtector(QStringLiteral("First"));
    addProtector(QStringLiteral("Second"), 1);
    maintenance([&] {
        clickItem(QStringLiteral("First"));
        click("cmdSelect");
        shell.answers = {AnswerNo};
        click("cmdDelete");
        ASSERT_EQ(shell.messages.size(), 1);
        expectMessage(0, QStringLiteral("Are you sure?"), MsgYesNo | MsgQuestion, QStringLiteral("Delete"));
        EXPECT_EQ(gColHPDs.count(), 2);
        EXPECT_EQ(dlg->EditState(), HPDEdit);

        shell.answers = {AnswerYes};
        click("cmdDelete");
        EXPECT_EQ(gColHPDs.count(), 1);
        EXPECT_EQ(column(0), QStringList{"Second"});
        EXPECT_EQ(dlg->EditState(), HPDBrowse);
        click("cmdCancel");
    });
    EXPECT_TRUE(userFile().startsWith("Second,1,0,0,"));

    // Deleting the last protector leaves an empty file.
    LoadHPDDatabase(true);
    maintenance([&] {
        doubleClickItem(QStringLiteral("Second"));
        shell.answers = {AnswerYes};
        click("cmdDelete");
        click("cmdCancel");
    });
    EXPECT_EQ(userFile(), QByteArray());
}

// ---------------------------------------------------------------------------
// Download and the file

TEST_F(DialogTest, DownloadThroughTheInstalledHook)
{
    addProtector(QStringLiteral("Old"));
    maintenance([&] {
        EXPECT_FALSE(button("cmdDownload")->isEnabled());   // no download installed
        click("cmdCancel");
    });

    std::vector<bool> calls;
    bool succeed = false;
    // As the download does: the file replaced, then read.
    const QByteArray downloaded = "Downloaded" + HPDDatabaseLine(clsHP()).toLatin1() + "\r\n";
    SetDownloadHPDHook([&](bool fromModal) {
        calls.push_back(fromModal);
        if (succeed) {
            ReplaceHPDDatabaseFile(downloaded);
            LoadHPDDatabase(true);
        }
        return succeed;
    });
    maintenance([&] {
        EXPECT_TRUE(button("cmdDownload")->isEnabled());
        click("cmdDownload");
        EXPECT_EQ(column(0), QStringList{"Old"});
        EXPECT_TRUE(shell.messages.isEmpty());
        succeed = true;
        click("cmdDownload");
        EXPECT_EQ(column(0), QStringList{"Downloaded"});
        ASSERT_EQ(shell.messages.size(), 1);
        expectMessage(0, QStringLiteral("Download Complete"), MsgInformation);
        EXPECT_FALSE(button("cmdSelect")->isEnabled());
        click("cmdCancel");
    });
    EXPECT_EQ(calls, (std::vector<bool>{true, true}));
    EXPECT_EQ(userFile(), downloaded);   // the dialog's close leaves the download as it came
}

// A file that cannot be written loses nothing: the message names the error, the
// protectors stay in memory, and the next showing's close writes them, though
// that showing changes nothing (each showing is a new dialog).
TEST_F(DialogTest, AProtectorWhoseSaveFailedIsWrittenAtTheNextShowing)
{
    addProtector(QStringLiteral("Plug"));
    ASSERT_TRUE(QDir().mkpath(UserHPDDatabasePath()));   // a folder where the file goes
    maintenance([&] {
        click("cmdNew");
        QTest::keyClicks(box(QStringLiteral("txtName")), QStringLiteral("Typed one"));
        chooseType(QStringLiteral("Earmuff"));
        click("cmdOK");
        doubleClickItem(QStringLiteral("Plug"));
        shell.answers = {AnswerYes};
        click("cmdDelete");
        click("cmdCancel");
    });
    ASSERT_EQ(shell.messages.size(), 2);
    EXPECT_TRUE(shell.messages[1].prompt.startsWith(QStringLiteral("75: "))) << qPrintable(shell.messages[1].prompt);
    EXPECT_EQ(shell.messages[1].style, MsgExclamation);
    EXPECT_TRUE(QFileInfo(UserHPDDatabasePath()).isDir());
    EXPECT_TRUE(HPDDatabaseHasChanges());

    ASSERT_TRUE(QDir(UserHPDDatabasePath()).removeRecursively());
    shell.messages.clear();
    maintenance([&] {
        EXPECT_EQ(column(0), QStringList{"Typed one"});
        click("cmdCancel");
    });
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_TRUE(userFile().startsWith("Typed one,1,0,0,"));
    EXPECT_FALSE(HPDDatabaseHasChanges());

    gColHPDs.clear();
    ASSERT_TRUE(LoadHPDDatabase(true));
    maintenance([&] {
        EXPECT_EQ(column(0), QStringList{"Typed one"});
        click("cmdCancel");
    });
}

// A database that did not load is kept beside the one the dialog writes.
TEST_F(DialogTest, UnreadDatabaseIsKeptAsBackup)
{
    const QByteArray damaged = "half a line,0,1\r\n";
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(UserHPDDatabasePath()).absolutePath()));
        QFile f(UserHPDDatabasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    EXPECT_FALSE(LoadHPDDatabase(false));
    maintenance([&] {
        click("cmdNew");
        QTest::keyClicks(box(QStringLiteral("txtName")), QStringLiteral("New"));
        chooseType(QStringLiteral("Earmuff"));
        click("cmdOK");
        click("cmdCancel");
    });
    QFile bak(UserHPDDatabasePath() + QStringLiteral(".bak"));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), damaged);
    EXPECT_TRUE(userFile().startsWith("New,1,0,0,"));
    bak.remove();
}

// ---------------------------------------------------------------------------
// What the user did not change is kept as the file holds it

namespace {

// A protector's line from its fields after the name: type, the 16 standard octave
// values, HML flag and values, SNR flag and value, the 16 US values, NRR flag and
// value.
QByteArray protectorLine(const char *name, const char *type, const char *octaves, const char *hml, const char *snr,
                         const char *us, const char *nrr)
{
    return QByteArray(name) + ',' + type + ',' + octaves + ',' + hml + ',' + snr + ',' + us + ',' + nrr;
}

const char *const kNoOctaves = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";

// A database whose values have two decimals, as makers publish them: every
// group of values, in each kind of protector.
const QByteArray kTwoDecimalLines[] = {
    protectorLine("Plug A", "0", "20.15,3.25,22.45,3.35,25.05,2.95,28.75,3.55,30.25,3.25,33.95,3.65,40.35,4.15,38.65,4.45",
                  "1,30.25,25.35,22.45", "1,29.35", kNoOctaves, "0,0"),
    protectorLine("Muff B", "1", kNoOctaves, "0,0,0,0", "0,0",
                  "12.35,2.15,18.45,2.25,26.55,2.35,33.65,2.45,38.75,2.55,40.85,2.65,42.95,2.75,41.05,2.85", "1,24.65"),
    protectorLine("Band C", "0", "10.05,1.15,14.25,1.35,19.45,1.55,24.65,1.75,29.85,1.95,31.05,2.15,36.25,2.35,35.45,2.55",
                  "1,28.15,20.05,15.95", "1,25.45",
                  "11.05,1.05,15.25,1.25,20.45,1.45,25.65,1.65,30.85,1.85,32.05,2.05,37.25,2.25,36.45,2.45", "1,22.35"),
};

QByteArray linesText(std::initializer_list<QByteArray> lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

class KeptValuesTest : public DialogTest {
protected:
    // The user's copy of the database, read as at start-up.
    void installDatabase(const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(UserHPDDatabasePath()).absolutePath()));
        QFile f(UserHPDDatabasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(LoadHPDDatabase(true));
    }
    QByteArray twoDecimalDatabase() const
    {
        return linesText({kTwoDecimalLines[0], kTwoDecimalLines[1], kTwoDecimalLines[2]});
    }
};

// Opening a protector and pressing OK, or renaming it, leaves every value as the
// file holds it, under either decimal separator (the boxes show one decimal).
TEST_F(KeptValuesTest, OkAndRenameLeaveEveryValueAsTheFileHoldsIt)
{
    for (const char *sep : {".", ","}) {
        SCOPED_TRACE(sep);
        gStrDecimalSep = QString::fromLatin1(sep);
        for (const QByteArray &line : kTwoDecimalLines) {
            const QString name = QString::fromLatin1(line.left(line.indexOf(',')));
            SCOPED_TRACE(qPrintable(name));
            ASSERT_NO_FATAL_FAILURE(installDatabase(twoDecimalDatabase()));
            shell.messages.clear();
            maintenance([&] {
                doubleClickItem(name);
                ASSERT_EQ(dlg->EditState(), HPDEdit);
                click("cmdOK");
                EXPECT_EQ(dlg->EditState(), HPDBrowse);
                click("cmdCancel");
            });
            EXPECT_TRUE(shell.messages.isEmpty());
            EXPECT_EQ(userFile(), twoDecimalDatabase()) << "OK without a change";

            const QString renamed = name + QStringLiteral(" renamed");
            shell.answers = {AnswerYes};
            maintenance([&] {
                doubleClickItem(name);
                enter(box(QStringLiteral("txtName")), renamed);
                click("cmdOK");
                click("cmdCancel");
            });
            ASSERT_EQ(shell.messages.size(), 1);
            expectMessage(0, QStringLiteral("Replace: \r\nName: %1 with %2\r\n").arg(name, renamed),
                          MsgYesNo | MsgQuestion);
            QByteArray expected = twoDecimalDatabase();
            expected.replace(name.toLatin1() + ',', renamed.toLatin1() + ',');
            EXPECT_EQ(userFile(), expected) << "renamed";
        }
    }
}

// A name is refused, naming the characters, when the database file cannot hold
// them; one it can hold is written as the file's encoding writes it. The
// Windows code page of the shipped database, and UTF-8 in a file marked so.
TEST_F(KeptValuesTest, ANameTheFileCannotHoldIsRefusedWhenItIsEntered)
{
    struct Case {
        QString name;
        QString refused;          // the characters named; empty: stored
        QByteArray windowsBytes;  // the name in the Windows code page
    };
    const Case cases[] = {
        {QStringLiteral("\u03a9-Muff 3000"), QStringLiteral("\u03a9"), {}},
        {QStringLiteral("\u0141ukasz plug"), QStringLiteral("\u0141"), {}},
        {QStringLiteral("\u8033\u585e"), QStringLiteral("\u8033\u585e"), {}},
        {QStringLiteral("\u03a9 and \u0141 and \u03a9"), QStringLiteral("\u03a9\u0141"), {}},
        // The marks the message's words are filled at, in the name: shown as typed.
        {QStringLiteral("Ultra*Fit \u2603"), QStringLiteral("\u2603"), {}},
        {QStringLiteral("Ultra^Fit* \u2603"), QStringLiteral("\u2603"), {}},
        {QStringLiteral("Geh\u00f6rschutz"), {}, "Geh\xF6rschutz"},
        {QStringLiteral("Bouchon \u00e9"), {}, "Bouchon \xE9"},
        {QStringLiteral("\u20ac Plug \u0152"), {}, "\x80 Plug \x8C"},
    };
    const QByteArray kept = kTwoDecimalLines[0] + "\r\n";
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8 database" : "Windows database");
        const QByteArray database = (utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + kept;
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(c.name));
            ASSERT_NO_FATAL_FAILURE(installDatabase(database));
            shell.messages.clear();
            const bool refused = !utf8 && !c.refused.isEmpty();
            maintenance([&] {
                click("cmdNew");
                type(box(QStringLiteral("txtName")), c.name);
                EXPECT_EQ(box(QStringLiteral("txtName"))->text(), c.name);
                chooseType(QStringLiteral("Earplug"));
                click("cmdOK");
                if (refused) {
                    EXPECT_EQ(dlg->EditState(), HPDNew);
                    shell.answers = {AnswerOk};
                    click("cmdCancel");   // "Lose Changes?"
                }
                // A stored protector renamed is held to the same rule.
                doubleClickItem(QStringLiteral("Plug A"));
                enter(box(QStringLiteral("txtName")), c.name + QStringLiteral(" 2"));
                shell.answers = {AnswerYes};
                click("cmdOK");
                if (refused) {
                    EXPECT_EQ(dlg->EditState(), HPDEdit);
                    shell.answers = {AnswerOk};
                    click("cmdCancel");
                }
                click("cmdCancel");
            });
            if (refused) {
                const QString message = QStringLiteral("The name \"%1\" holds characters that the hearing protector "
                                                       "database file cannot store: %2. Enter the name without them.");
                ASSERT_EQ(shell.messages.size(), 4);
                expectMessage(0, message.arg(c.name, c.refused), MsgInformation);
                expectMessage(2, message.arg(c.name + QStringLiteral(" 2"), c.refused), MsgInformation);
                EXPECT_EQ(userFile(), database) << "nothing was stored";
                continue;
            }
            const QByteArray name = utf8 ? c.name.toUtf8() : c.windowsBytes;
            QByteArray expected = database;
            expected.replace("Plug A,", name + " 2,");
            expected += name + ",0" + HPDDatabaseLine(clsHP()).toLatin1().mid(2) + "\r\n";
            EXPECT_EQ(userFile(), expected);
            ASSERT_TRUE(LoadHPDDatabase(true));
            ASSERT_EQ(gColHPDs.count(), 2);
            EXPECT_EQ(gColHPDs.item(1)->Name, c.name + QStringLiteral(" 2"));
            EXPECT_EQ(gColHPDs.item(2)->Name, c.name);
        }
    }
}

// Every field the details edit asks "Lose Changes?" before Cancel, Escape or the
// close box throws its change away; the protector stays as it was.
TEST_F(KeptValuesTest, EveryChangedFieldAsksBeforeItIsLost)
{
    auto plug = addProtector(QStringLiteral("Plug"), 0, kQuietMeans, 3);
    plug->SNR = 28;
    plug->High = 30;
    plug->Medium = 25;
    plug->Low = 20;
    const QString line = HPDDatabaseLine(*plug);
    struct Field {
        const char *name;
        std::function<void()> change;
    };
    const Field fields[] = {
        {"SNR", [&] { enter(box(QStringLiteral("txtSNR")), QStringLiteral("31")); }},
        {"NRR", [&] { enter(box(QStringLiteral("txtNRR")), QStringLiteral("24")); }},
        {"type", [&] { chooseType(QStringLiteral("Earmuff")); }},
        {"name", [&] { enter(box(QStringLiteral("txtName")), QStringLiteral("Plug 2")); }},
        {"a mean", [&] { enter(mean(2), QStringLiteral("30")); }},
        {"an HML value", [&] { enter(box(QStringLiteral("txtHML_1")), QStringLiteral("21")); }},
        {"a US deviation",
         [&] {
             QTest::mouseClick(control<QCheckBox>(*dlg, QStringLiteral("chkUS")), Qt::LeftButton);
             enter(box(QStringLiteral("txtOctSDUS_3")), QStringLiteral("2"));
         }},
    };
    struct Way {
        const char *name;
        std::function<void()> leave;
        bool closes;
    };
    const Way ways[] = {
        {"Cancel", [&] { click("cmdCancel"); }, false},
        {"Escape", [&] { QTest::keyClick(dlg.get(), Qt::Key_Escape); }, false},
        {"close box", [&] { dlg->close(); }, true},
    };
    for (const Field &field : fields) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(field.name) + ", " + way.name);
            shell.messages.clear();
            maintenance([&] {
                doubleClickItem(QStringLiteral("Plug"));
                field.change();
                shell.answers = {AnswerCancel};
                way.leave();
                ASSERT_EQ(shell.messages.size(), 1);
                expectMessage(0, QStringLiteral("Lose Changes?"), MsgOkCancel | MsgInformation,
                              QStringLiteral("Hearing Protector Database"));
                EXPECT_EQ(dlg->EditState(), HPDEdit);
                EXPECT_TRUE(dlg->isVisible());
                shell.answers = {AnswerOk};
                way.leave();
                EXPECT_EQ(dlg->isVisible(), !way.closes);
                if (dlg->isVisible()) {
                    EXPECT_EQ(dlg->EditState(), HPDBrowse);
                    click("cmdCancel");
                }
            });
            EXPECT_EQ(HPDDatabaseLine(*gColHPDs.item(1)), line);
            EXPECT_EQ(userFile(), QByteArray("<none>"));
        }
    }
}

// Two copies of the program share the database: what the other copy saved
// meanwhile (a protector added, one edited, one deleted) stays, and this copy's
// own changes are written onto it.
TEST_F(KeptValuesTest, TwoCopiesKeepEachOthersChanges)
{
    ASSERT_NO_FATAL_FAILURE(installDatabase(twoDecimalDatabase()));
    // The other copy's save: Plug A edited, Muff B deleted, a protector added.
    QByteArray plugEdited = kTwoDecimalLines[0];
    plugEdited.replace(",1,29.35,", ",1,31.15,");
    const QByteArray fromB = protectorLine("From B", "1", kNoOctaves, "1,33.15,30.05,25.95", "1,32.25", kNoOctaves, "0,0");
    const QByteArray otherCopy = linesText({plugEdited, kTwoDecimalLines[2], fromB});
    {
        QFile f(UserHPDDatabasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(otherCopy);
    }

    // This copy, which read the file before: one protector added, one edited.
    shell.answers = {AnswerYes};
    maintenance([&] {
        click("cmdNew");
        QTest::keyClicks(box(QStringLiteral("txtName")), QStringLiteral("From A"));
        chooseType(QStringLiteral("Earmuff"));
        click("cmdOK");
        doubleClickItem(QStringLiteral("Band C"));
        enter(box(QStringLiteral("txtNRR")), QStringLiteral("30"));
        click("cmdOK");
        click("cmdCancel");
    });
    QByteArray bandEdited = kTwoDecimalLines[2];
    bandEdited.replace(",1,22.35", ",1,30");
    const QByteArray fromA = "From A,1" + HPDDatabaseLine(clsHP()).toLatin1().mid(2);
    EXPECT_EQ(userFile(), linesText({plugEdited, bandEdited, fromB, fromA}));

    // This copy shows the other's changes from then on.
    maintenance([&] {
        EXPECT_EQ(column(0), (QStringList{"Band C", "From A", "From B", "Plug A"}));
        click("cmdCancel");
    });
    EXPECT_EQ(userFile(), linesText({plugEdited, bandEdited, fromB, fromA})) << "nothing more was due";
}

// The other copy of the program saved the database after this one read it;
// then this copy's user makes a change in the dialog (a new dialog for each
// showing) and closes it. What the other copy stored stays; the user's change
// lands on the protector it was made to where the file holds that one exactly
// as read and alone of its name, and is otherwise kept apart (a deletion
// deletes nothing) and told.
TEST_F(KeptValuesTest, TwoCopiesThroughTheDialog)
{
    const auto plain = [](const char *name, const char *mean) {
        return protectorLine(name, "0", (QByteArray(mean) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0").constData(), "0,0,0,0",
                             "0,0", kNoOctaves, "0,0");
    };
    QByteArray plugWithNRR = kTwoDecimalLines[0];
    plugWithNRR.chop(3);
    plugWithNRR += "1,21.5";   // the other copy's NRR
    QByteArray plugDownloaded = kTwoDecimalLines[0];
    plugDownloaded.replace("Plug A,0,20.15,", "Plug A,0,19.95,");   // the download's first mean
    const QByteArray fromDownload = plain("Plug D", "12");

    // The i-th item named `name` in the list, in the order the list shows them.
    const auto nthItem = [&](const QString &name, int n) -> QTreeWidgetItem * {
        const auto found = list()->findItems(name, Qt::MatchExactly, 0);
        EXPECT_GT(found.size(), n - 1) << qPrintable(name);
        return found.size() > n - 1 ? found[n - 1] : nullptr;
    };
    const auto typeSNR = [&](const QString &name) {
        return [&, name] {
            doubleClickItem(name);
            enter(box(QStringLiteral("txtSNR")), QStringLiteral("31"));
            shell.answers = {AnswerYes};
            click("cmdOK");
        };
    };
    const auto typeNRR = [&](const QString &name, int n) {
        return [&, name, n] {
            doubleClickItem(nthItem(name, n));
            enter(box(QStringLiteral("txtNRR")), QStringLiteral("22"));
            shell.answers = {AnswerYes};
            click("cmdOK");
        };
    };
    const auto withSNR = [](const char *name, const char *mean) {
        return protectorLine(name, "0", (QByteArray(mean) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0").constData(), "0,0,0,0",
                             "1,31", kNoOctaves, "0,0");
    };
    // What a save tells of the protector `name`, in the words `text` (its name for %1).
    const auto told = [](const char *text, const char *name) { return QString::fromLatin1(text).arg(QLatin1String(name)); };
    const auto keptApart = [&](const char *name) {
        return told("The protector \"%1\" was changed or removed by another copy of CorvexPro since this one read it, so "
                    "this copy's changes were made to no protector of the database: this copy's version is kept as a "
                    "protector of its own, named \"%1\". Delete the protectors that are not wanted.",
                    name);
    };
    const auto namesakeKeptApart = [&](const char *name) {
        return told("Another copy of CorvexPro saved the database since this one read it, and more than one of its "
                    "protectors is named \"%1\" (as this copy read it, or now), so which of them this copy changed "
                    "cannot be told: this copy's version is kept as a protector of its own, named \"%1\". Delete the "
                    "protectors that are not wanted.",
                    name);
    };
    const auto heldTwice = [&](const char *name) {
        return told("Another copy of CorvexPro saved the database since this one read it, and it now holds more than one "
                    "protector named \"%1\": all are kept. Rename or delete the ones that are not wanted.",
                    name);
    };
    const QString nextNotice = QStringLiteral("\r\n\r\n");

    struct Case {
        const char *name;
        QByteArray read;    // the database this copy read
        QByteArray other;   // the file as the other copy left it
        std::function<void()> user;
        QStringList expected;   // "name first mean/SNR/NRR" of each protector in the file
        QString told = {};      // the words of the last message (empty: none after the dialog's own)
    };
    const Case cases[] = {
        // The protector the user changed is no longer as this copy read it: the
        // change lands on no protector of the file, and is kept apart.
        {"the other stored an NRR, this types an SNR", twoDecimalDatabase(),
         linesText({plugWithNRR, kTwoDecimalLines[1], kTwoDecimalLines[2]}), typeSNR(QStringLiteral("Plug A")),
         {"Plug A 20.15/29.35/21.5", "Muff B 0/0/24.65", "Band C 10.05/25.45/22.35", "Plug A 20.15/31/0"},
         keptApart("Plug A") + nextNotice + heldTwice("Plug A")},
        {"a download changed a mean and the order, this types an SNR", twoDecimalDatabase(),
         linesText({kTwoDecimalLines[2], plugDownloaded, fromDownload}), typeSNR(QStringLiteral("Plug A")),
         {"Band C 10.05/25.45/22.35", "Plug A 19.95/29.35/0", "Plug D 12/0/0", "Plug A 20.15/31/0"},
         keptApart("Plug A") + nextNotice + heldTwice("Plug A")},
        {"a download changed the order and added one, this types an SNR", twoDecimalDatabase(),
         linesText({kTwoDecimalLines[2], kTwoDecimalLines[0], fromDownload}), typeSNR(QStringLiteral("Plug A")),
         {"Band C 10.05/25.45/22.35", "Plug A 20.15/31/0", "Plug D 12/0/0"}},
        {"namesakes both changed, this types the second's mean", linesText({plain("N", "10"), plain("N", "20")}),
         linesText({plain("N", "11"), plain("N", "21")}),
         [&] {
             doubleClickItem(nthItem(QStringLiteral("N"), 2));
             EXPECT_EQ(mean(0)->text(), QStringLiteral("20.0"));
             enter(mean(0), QStringLiteral("25"));
             shell.answers = {AnswerYes};
             click("cmdOK");
         },
         {"N 11/0/0", "N 21/0/0", "N 25/0/0"}, namesakeKeptApart("N")},
        {"namesakes, the first changed, this deletes the second", linesText({plain("N", "10"), plain("N", "20")}),
         linesText({plain("N", "11"), plain("N", "20")}),
         [&] {
             doubleClickItem(nthItem(QStringLiteral("N"), 2));
             EXPECT_EQ(mean(0)->text(), QStringLiteral("20.0"));
             shell.answers = {AnswerYes};
             click("cmdDelete");
         },
         {"N 11/0/0", "N 20/0/0"},
         QStringLiteral("Another copy of CorvexPro saved the database since this one read it, and more than one of its "
                        "protectors is named \"N\" (as this copy read it, or now), so which of them this copy deleted "
                        "cannot be told, and none is deleted: delete it again if it is not wanted.")},
        {"the other renamed it, this types its SNR", twoDecimalDatabase(),
         linesText({QByteArray(kTwoDecimalLines[0]).replace("Plug A,", "Plug A renamed,"), kTwoDecimalLines[1],
                    kTwoDecimalLines[2]}),
         typeSNR(QStringLiteral("Plug A")),
         {"Plug A renamed 20.15/29.35/0", "Muff B 0/0/24.65", "Band C 10.05/25.45/22.35", "Plug A 20.15/31/0"},
         keptApart("Plug A")},
        {"this deletes one the other changed: it stays, and is told", twoDecimalDatabase(),
         linesText({plugWithNRR, kTwoDecimalLines[1], kTwoDecimalLines[2]}),
         [&] {
             doubleClickItem(QStringLiteral("Plug A"));
             shell.answers = {AnswerYes};
             click("cmdDelete");
         },
         {"Plug A 20.15/29.35/21.5", "Muff B 0/0/24.65", "Band C 10.05/25.45/22.35"},
         QStringLiteral("The protector \"Plug A\" was changed or removed by another copy of CorvexPro since this one "
                        "read it, so this copy deleted nothing for it: delete it again if it is not wanted.")},
        {"the other deleted Foo and renamed Bar, of Foo's values, to Baz; this types Foo's SNR",
         linesText({plain("Foo", "20"), plain("Bar", "20")}), linesText({plain("Baz", "20")}),
         typeSNR(QStringLiteral("Foo")), {"Baz 20/0/0", "Foo 20/31/0"}, keptApart("Foo")},
        {"the other deleted the first N and set the second's SNR, this types the first's mean",
         linesText({plain("N", "10"), plain("N", "20")}), linesText({withSNR("N", "20")}),
         [&] {
             doubleClickItem(nthItem(QStringLiteral("N"), 1));
             EXPECT_EQ(mean(0)->text(), QStringLiteral("10.0"));
             enter(mean(0), QStringLiteral("11"));
             shell.answers = {AnswerYes};
             click("cmdOK");
         },
         {"N 20/31/0", "N 11/0/0"}, namesakeKeptApart("N")},
        {"identical lines, the other set the first's SNR, this types an NRR",
         linesText({plain("N", "10"), plain("N", "10")}), linesText({withSNR("N", "10"), plain("N", "10")}),
         typeNRR(QStringLiteral("N"), 2), {"N 10/31/0", "N 10/0/0", "N 10/0/22"}, namesakeKeptApart("N")},
        {"identical lines, the other deleted the first, this types an NRR",
         linesText({plain("N", "10"), plain("N", "10")}), linesText({plain("N", "10")}),
         typeNRR(QStringLiteral("N"), 2), {"N 10/0/0", "N 10/0/22"}, namesakeKeptApart("N")},
        {"each adds one of the same name: both kept, and told", linesText({plain("Plug", "10")}),
         linesText({plain("Plug", "10"), plain("New", "12")}),
         [&] {
             click("cmdNew");
             QTest::keyClicks(box(QStringLiteral("txtName")), QStringLiteral("New"));
             chooseType(QStringLiteral("Earplug"));
             click("cmdOK");
         },
         {"Plug 10/0/0", "New 12/0/0", "New 0/0/0"}, heldTwice("New")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(installDatabase(c.read));
        {
            QFile f(UserHPDDatabasePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.other);
        }
        shell.messages.clear();
        maintenance([&] {
            c.user();
            EXPECT_EQ(dlg->EditState(), HPDBrowse);
            click("cmdCancel");
        });
        HPDCollection written;
        QString why;
        EXPECT_TRUE(ReadHPDDatabase(UserHPDDatabasePath(), written, &why)) << qPrintable(why);
        QStringList described;
        for (const auto &e : written)
            described << QStringLiteral("%1 %2/%3/%4")
                             .arg(e.item->Name)
                             .arg(double(e.item->Mean(1)))
                             .arg(double(e.item->SNR))
                             .arg(double(e.item->NRR));
        EXPECT_EQ(described, c.expected);
        // The dialog's own question (Replace, Delete), then what the save tells.
        if (c.told.isEmpty()) {
            EXPECT_LE(shell.messages.size(), 1) << qPrintable(shell.messages.back().prompt);
        } else {
            EXPECT_FALSE(shell.messages.isEmpty());
            if (!shell.messages.isEmpty())
                expectMessage(int(shell.messages.size()) - 1, c.told, MsgInformation);
        }
        // This copy shows what was written from then on.
        maintenance([&] {
            EXPECT_EQ(list()->topLevelItemCount(), c.expected.size());
            click("cmdCancel");
        });
    }
}

// A UTF-8 database holding one line a Windows editor wrote: read at start-up
// whole, the line in the code page it is in, listed with the rest, and kept
// byte for byte by a save that changes another protector.
TEST_F(KeptValuesTest, AWindowsLineInAUtf8DatabaseIsListedAndKept)
{
    const QByteArray windowsLine = QByteArray(kTwoDecimalLines[1]).replace("Muff B,", "Geh\xF6rschutz,");
    const QByteArray database = "\xEF\xBB\xBF" + linesText({kTwoDecimalLines[0], windowsLine, kTwoDecimalLines[2]});
    shell.messages.clear();
    ASSERT_NO_FATAL_FAILURE(installDatabase(database));
    EXPECT_TRUE(shell.messages.isEmpty()) << qPrintable(shell.messages.value(0).prompt);
    shell.answers = {AnswerYes};
    maintenance([&] {
        EXPECT_EQ(column(0), (QStringList{"Band C", "Geh\u00f6rschutz", "Plug A"}));
        doubleClickItem(QStringLiteral("Band C"));
        enter(box(QStringLiteral("txtNRR")), QStringLiteral("30"));
        click("cmdOK");
        click("cmdCancel");
    });
    QByteArray bandEdited = kTwoDecimalLines[2];
    bandEdited.replace(",1,22.35", ",1,30");
    EXPECT_EQ(userFile(), "\xEF\xBB\xBF" + linesText({kTwoDecimalLines[0], windowsLine, bandEdited}));
    EXPECT_FALSE(QFile::exists(UserHPDDatabasePath() + QStringLiteral(".bak")));
}

// A Windows database holding one UTF-8 line whose name the code page cannot
// hold: the protector is edited like any other, and the save that writes it,
// with another change, writes its line back in UTF-8.
TEST_F(KeptValuesTest, AUtf8LineInAWindowsDatabaseIsEditedAndWrittenBackInUtf8)
{
    const QByteArray utf8Line = QByteArray(kTwoDecimalLines[1]).replace("Muff B,", "\xC5\x81uk,");
    ASSERT_NO_FATAL_FAILURE(installDatabase(linesText({kTwoDecimalLines[0], utf8Line, kTwoDecimalLines[2]})));
    shell.messages.clear();
    maintenance([&] {
        shell.answers = {AnswerYes};
        doubleClickItem(QStringLiteral("\u0141uk"));
        enter(box(QStringLiteral("txtSNR")), QStringLiteral("31"));
        click("cmdOK");
        EXPECT_EQ(dlg->EditState(), HPDBrowse);
        shell.answers = {AnswerYes};
        doubleClickItem(QStringLiteral("Band C"));
        enter(box(QStringLiteral("txtNRR")), QStringLiteral("30"));
        click("cmdOK");
        click("cmdCancel");
    });
    ASSERT_EQ(shell.messages.size(), 2) << qPrintable(shell.messages.value(2).prompt);
    QByteArray lukEdited = utf8Line;
    lukEdited.replace(",0,0,0,0,0,0,12.35,", ",0,0,0,0,1,31,12.35,");
    QByteArray bandEdited = kTwoDecimalLines[2];
    bandEdited.replace(",1,22.35", ",1,30");
    EXPECT_EQ(userFile(), linesText({kTwoDecimalLines[0], lukEdited, bandEdited}));
}

// Closing while another copy of the program holds the database's lock (stopped
// while it saves): the save waits only so long, the window saying so, then says
// that it could not save, naming the file, left as it was; the change stays in
// memory, due, and the next showing's close writes it once the other has gone.
TEST_F(KeptValuesTest, AChangeTheOtherCopysLockHeldBackIsKeptAndWrittenLater)
{
    ASSERT_NO_FATAL_FAILURE(installDatabase(twoDecimalDatabase()));
    const QString path = UserHPDDatabasePath();
    OtherCopyLock other(path, std::chrono::seconds(20));
    ASSERT_TRUE(other.taken());
    SetSaveLockWait(std::chrono::milliseconds(300));
    shell.messages.clear();
    shell.answers = {AnswerYes};
    maintenance([&] {
        doubleClickItem(QStringLiteral("Band C"));
        enter(box(QStringLiteral("txtNRR")), QStringLiteral("30"));
        click("cmdOK");
        click("cmdCancel");
    });
    SetSaveLockWait({});
    EXPECT_TRUE(other.held()) << "the close waited until the other copy let go";
    EXPECT_EQ(shell.waits, (QStringList{path, QString()})) << "the window said that it waited";
    ASSERT_FALSE(shell.messages.isEmpty());
    expectMessage(int(shell.messages.size()) - 1,
                  QStringLiteral("75: Another copy of CorvexPro is saving this file and has not finished: ") + path,
                  MsgExclamation);
    EXPECT_EQ(userFile(), twoDecimalDatabase());
    EXPECT_TRUE(HPDDatabaseHasChanges());

    other.release();
    maintenance([&] { click("cmdCancel"); });
    QByteArray bandEdited = kTwoDecimalLines[2];
    bandEdited.replace(",1,22.35", ",1,30");
    EXPECT_EQ(userFile(), linesText({kTwoDecimalLines[0], kTwoDecimalLines[1], bandEdited}));
}

// The other copy left the database damaged after this one read it: the save
// keeps it as a backup beside the one it writes, and tells the user, naming it.
TEST_F(KeptValuesTest, ADatabaseDamagedSinceItWasReadIsKeptAndTold)
{
    ASSERT_NO_FATAL_FAILURE(installDatabase(twoDecimalDatabase()));
    const QByteArray damaged = "half a line,0,1\r\n";
    {
        QFile f(UserHPDDatabasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
    }
    shell.messages.clear();
    maintenance([&] {
        click("cmdNew");
        QTest::keyClicks(box(QStringLiteral("txtName")), QStringLiteral("New"));
        chooseType(QStringLiteral("Earmuff"));
        click("cmdOK");
        click("cmdCancel");
    });
    const QString path = QDir::toNativeSeparators(UserHPDDatabasePath());
    ASSERT_EQ(shell.messages.size(), 1);
    expectMessage(0,
                  path + QStringLiteral("\r\n\r\nError - Corrupt file error (line 1)\r\n\r\nThe file as it was is kept as ")
                      + path + QStringLiteral(".bak; the protectors this copy of CorvexPro holds are written in its place."),
                  MsgExclamation);
    QFile bak(UserHPDDatabasePath() + QStringLiteral(".bak"));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), damaged);
    EXPECT_EQ(userFile(), twoDecimalDatabase() + "New,1" + HPDDatabaseLine(clsHP()).toLatin1().mid(2) + "\r\n");
}

// After a save this copy holds what it wrote, each number as the file holds
// it: a protector edited again in the same run is written on the line the
// first edit wrote, whatever digits its value had as read or as typed, and the
// user is told of no other copy.
TEST_F(KeptValuesTest, ASecondEditInOneRunIsWrittenOnTheLineTheFirstWrote)
{
    struct Case {
        const char *what;
        const char *read;      // the first mean as the file holds it
        QString typed;         // typed into its box at the first edit; empty: left as shown
        const char *written;   // that mean as the saves write it
    };
    const Case cases[] = {
        {"more digits than a save writes", "27.1234567", {}, "27.12346"},
        {"as many digits as a save writes", "27.12346", {}, "27.12346"},
        {"fewer digits", "27.3", {}, "27.3"},
        {"zero", "0", {}, "0"},
        {"negative, more digits than a save writes", "-27.1234567", {}, "-27.12346"},
        {"a million typed", "27.3", QStringLiteral("1000000"), "1000000"},
        {"more than a million typed, with a decimal", "27.3", QStringLiteral("1234567.8"), "1234568"},
        {"more digits typed than a save writes", "27.3", QStringLiteral("12345678"), "1.234568E+07"},
        {"the largest value the dialog takes", "27.3", QStringLiteral("3.402823E+38"), "3.402823E+38"},
    };
    const auto plugB = [](const char *mean, const char *nrr) {
        return protectorLine("Plug B", "0",
                             (QByteArray(mean) + ",3,22,3,25,3,28,3,30,3,33,3,40,4,38,4").constData(), "0,0,0,0",
                             "1,25", kNoOctaves, nrr);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(installDatabase(linesText({kTwoDecimalLines[0], plugB(c.read, "0,0")})));
        shell.messages.clear();
        for (const char *nrr : {"21", "22"}) {
            shell.answers = {AnswerYes};
            maintenance([&] {
                doubleClickItem(QStringLiteral("Plug B"));
                if (!c.typed.isEmpty() && QLatin1String(nrr) == QLatin1String("21"))
                    enter(mean(0), c.typed);
                enter(box(QStringLiteral("txtNRR")), QString::fromLatin1(nrr));
                click("cmdOK");
                EXPECT_EQ(dlg->EditState(), HPDBrowse);
                click("cmdCancel");
            });
        }
        EXPECT_EQ(userFile(), linesText({kTwoDecimalLines[0], plugB(c.written, "1,22")}));
        // The two questions "Replace:", the second of the NRR alone.
        ASSERT_EQ(shell.messages.size(), 2) << qPrintable(shell.messages.value(2).prompt);
        expectMessage(1, QStringLiteral("Replace: \r\nNRR: 21.0 with 22.0\r\n"), MsgYesNo | MsgQuestion);
        ASSERT_EQ(gColHPDs.count(), 2);
        HPDCollection inFile;
        QString why;
        ASSERT_TRUE(ReadHPDDatabase(UserHPDDatabasePath(), inFile, &why)) << qPrintable(why);
        EXPECT_TRUE(gColHPDs.item(2)->SameValues(*inFile.item(2))) << "memory holds what the file holds";
    }
}

// A stored value the boxes show as 0.0 (between -0.05 and 0.05, not 0) is left
// as it is while its box is: OK asks nothing and writes nothing, Cancel does not
// ask "Lose Changes?", and a rename writes the name alone.
TEST_F(KeptValuesTest, ASmallStoredValueIsUnchangedWhileItsBoxIs)
{
    const QByteArray tiny = protectorLine("Tiny", "0", "0.02,0.01,20,2,25,2,28,3,30,3,33,3,40,4,38,4", "1,0.03,20,-0.04",
                                          "1,0.049", "-0.02,1,15,1,20,1,25,1,30,1,32,2,37,2,36,2", "1,-0.03");
    const QByteArray database = linesText({tiny, kTwoDecimalLines[1]});
    ASSERT_NO_FATAL_FAILURE(installDatabase(database));
    shell.messages.clear();
    maintenance([&] {
        doubleClickItem(QStringLiteral("Tiny"));
        EXPECT_EQ(box(QStringLiteral("txtSNR"))->text(), QStringLiteral("0.0"));
        click("cmdOK");
        EXPECT_EQ(dlg->EditState(), HPDBrowse);
        doubleClickItem(QStringLiteral("Tiny"));
        QTest::mouseClick(box(QStringLiteral("txtNRR")), Qt::LeftButton);   // into a box and out again
        QTest::keyClick(box(QStringLiteral("txtNRR")), Qt::Key_Tab);
        click("cmdCancel");
        EXPECT_EQ(dlg->EditState(), HPDBrowse);
        click("cmdCancel");
    });
    EXPECT_TRUE(shell.messages.isEmpty()) << qPrintable(shell.messages.value(0).prompt);
    EXPECT_EQ(userFile(), database);

    shell.answers = {AnswerYes};
    maintenance([&] {
        doubleClickItem(QStringLiteral("Tiny"));
        enter(box(QStringLiteral("txtName")), QStringLiteral("Tiny renamed"));
        click("cmdOK");
        click("cmdCancel");
    });
    ASSERT_EQ(shell.messages.size(), 1);
    expectMessage(0, QStringLiteral("Replace: \r\nName: Tiny with Tiny renamed\r\n"), MsgYesNo | MsgQuestion);
    ASSERT_TRUE(LoadHPDDatabase(true));
    const clsHP &renamed = *gColHPDs.item(1);
    EXPECT_EQ(renamed.Name, QStringLiteral("Tiny renamed"));
    EXPECT_EQ(renamed.Mean(1), 0.02f);
    EXPECT_EQ(renamed.SD(1), 0.01f);
    EXPECT_EQ(renamed.High, 0.03f);
    EXPECT_EQ(renamed.Low, -0.04f);
    EXPECT_EQ(renamed.SNR, 0.049f);
    EXPECT_EQ(renamed.MeanUS(1), -0.02f);
    EXPECT_EQ(renamed.NRR, -0.03f);
}

} // namespace
