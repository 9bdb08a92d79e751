// The folder picker and the About box.

#include "DialogTesting.h"

#include "BrandPictures.h"
#include "basStrings.h"
#include "frmAbout.h"
#include "frmBrowse.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

using namespace dlgtest;

namespace {

class BrowseTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("surveys/2024")));
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        start = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(previous);
        DialogTest::TearDown();
    }

    QTemporaryDir dir;
    QString previous;
    QString start;
};

void clickButton(QWidget &w, const char *name)
{
    QTest::mouseClick(control<QPushButton>(w, QString::fromLatin1(name)), Qt::LeftButton);
}

TEST_F(BrowseTest, AFolderEndsWithTheSeparator)
{
    const struct {
        const char *path;
        const char *ended;
    } cases[] = {{"/", "/"}, {"/home/ann", "/home/ann/"}, {"/home/ann/", "/home/ann/"}, {"", "/"}};
    for (const auto &c : cases)
        EXPECT_EQ(frmBrowse::AddBackslash(QString::fromLatin1(c.path)), QString::fromLatin1(c.ended)) << c.path;
}

TEST_F(BrowseTest, OkAnswersTheFolderPickedAndCancelAnswersNothing)
{
    whenShown<frmBrowse>([&](frmBrowse &picker) {
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Browse"));
        EXPECT_EQ(picker.Selection(), start + QLatin1Char('/')) << "it starts at the current folder";
        auto *tree = control<QTreeView>(picker, QStringLiteral("dirBrowse"));
        auto *model = qobject_cast<QFileSystemModel *>(tree->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex here = tree->currentIndex();
        ASSERT_TRUE(here.isValid());
        tree->expand(here);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(here) == 1; }, kWaitMs));
        const QModelIndex surveys = model->index(0, 0, here);
        tree->scrollTo(surveys);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(surveys).center());
        EXPECT_EQ(picker.Selection(), start + QStringLiteral("/surveys/"));
        EXPECT_TRUE(control<QLabel>(picker, QStringLiteral("lblSelection"))->text().remove(QChar(0x200B))
                        == start + QStringLiteral("/surveys/"));
        clickButton(picker, "cmdOK");
    });
    frmBrowse picker;
    picker.exec();
    EXPECT_EQ(picker.DataDir, start + QStringLiteral("/surveys/"));

    for (bool closeBox : {false, true}) {
        whenShown<frmBrowse>([&](frmBrowse &p) {
            if (closeBox)
                p.close();
            else
                clickButton(p, "cmdCancel");
        });
        frmBrowse cancelled;
        cancelled.exec();
        EXPECT_EQ(cancelled.DataDir, QString());
    }
}

TEST_F(BrowseTest, AVolumeThatCannotBeReadIsReportedAndNothingChanges)
{
    whenShown<frmBrowse>([&](frmBrowse &picker) {
        auto *drives = control<QComboBox>(picker, QStringLiteral("driveBrowse"));
        const int before = drives->currentIndex();
        drives->addItem(QStringLiteral("/media/empty-card"), dir.filePath(QStringLiteral("not-mounted")));
        drives->setCurrentIndex(drives->count() - 1);
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("This drive is not currently available"));
        EXPECT_EQ(shell.messages[0].style, MsgExclamation);
        EXPECT_EQ(drives->currentIndex(), before);
        EXPECT_EQ(picker.Selection(), start + QLatin1Char('/'));
        clickButton(picker, "cmdOK");
    });
    frmBrowse picker;
    picker.exec();
    EXPECT_EQ(picker.DataDir, start + QLatin1Char('/'));
}

// ---------------------------------------------------------------------------

class AboutTest : public DialogTest {
protected:
    void TearDown() override
    {
        frmAbout::SetHomePageOpener(nullptr);
        DialogTest::TearDown();
    }
};

TEST_F(AboutTest, ShowsTheTitleVersionLogoAndContactLinesOfTheBrandingFirm)
{
    const struct {
        const char *company;
        int logo;
        const char *version;
        const char *web;
        const char *email;
    } cases[] = {
        {"Halwick Group Ltd", 0, "CorvexPro Version ", "https://www.halwick.example/", "support@halwick.example"},
        {"Ostrander Inc", 1, "CorvexPro Pro Version ", "https://www.ostrander.example/", "support@ostrander.example"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.company);
        InitFirm(QString::fromLatin1(c.company), QStringLiteral("CorvexPro"));
        whenShown<frmAbout>([&](frmAbout &box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("About CorvexPro"));
            EXPECT_EQ(control<QLabel>(box, QStringLiteral("lblVersion"))->text(),
                      QString::fromLatin1(c.version) + BuildVersionText());
            EXPECT_EQ(control<QLabel>(box, QStringLiteral("Label0"))->text(), QString::fromLatin1(c.company));
            EXPECT_EQ(control<QLabel>(box, QStringLiteral("Label7"))->text(), QString::fromLatin1(c.web));
            EXPECT_EQ(control<QLabel>(box, QStringLiteral("Label8"))->text(), QString::fromLatin1(c.email));
            EXPECT_EQ(control<QLabel>(box, QStringLiteral("Label1"))->text(), LoadResStringEx(10004));
            ASSERT_EQ(box.picLogo().size(), std::size_t(BrandLogoCount));
            for (int i = 0; i < BrandLogoCount; ++i) {
                EXPECT_EQ(!box.picLogo()[i]->isHidden(), i == c.logo) << "logo " << i;
                EXPECT_FALSE(box.picLogo()[i]->pixmap().isNull());
            }
            clickButton(box, "cmdOK");
        });
        frmAbout::ShowAbout();
    }
    EXPECT_EQ(BuildVersionText(), QStringLiteral("%1.%2.%3").arg(CORVEX_TEST_VERSION_MAJOR).arg(CORVEX_TEST_VERSION_MINOR).arg(CORVEX_TEST_VERSION_PATCH));
}

TEST_F(AboutTest, AClickOnTheLogoOpensTheHomePageOnceTheProgramCanOpenIt)
{
    for (bool opener : {false, true}) {
        SCOPED_TRACE(opener);
        int opened = 0;
        frmAbout::SetHomePageOpener(opener ? std::function<void()>([&opened] { ++opened; }) : nullptr);
        whenShown<frmAbout>([&](frmAbout &box) {
            QLabel *logo = box.picLogo()[gIntBrandIndex];
            EXPECT_EQ(logo->cursor().shape(), opener ? Qt::PointingHandCursor : Qt::ArrowCursor);
            QTest::mouseClick(logo, Qt::LeftButton);
            clickButton(box, "cmdOK");
        });
        frmAbout::ShowAbout();
        EXPECT_EQ(opened, opener ? 1 : 0);
    }
}

TEST_F(AboutTest, LogosKeepTheirProportionsAtAnySize)
{
    for (int height : {20, 60, 150}) {
        const QPixmap logo = BrandLogo(1, height);
        EXPECT_EQ(logo.height(), height);
        EXPECT_EQ(logo.width(), qRound(height * BrandLogoAspect));
    }
}

} // namespace
