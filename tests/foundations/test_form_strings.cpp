/*
 * Tests LoadFormStrings, which walks a form and replaces design captions that start with a
 * resource number with the resource string. It covers buttons, tooltips, labels, check and option
 * boxes, frame titles, tab texts, menus and actions. ConvertDesignCaption holds the per-caption
 * rule: the number before the first dash selects the string, and a caption without a leading whole
 * number stays as designed. The fixture sets firm and product names because some resource strings
 * embed them. It resets them afterwards so other tests see no branding.
 */
#include "LoadFormStrings.h"
#include "AppIcon.h"
#include "AppError.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "ui_CaptionTestForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>

namespace {

class FormStringsTest : public ::testing::Test {
protected:
    // The product name appears in lblVersion's text and the firm name in fraDetails' title, so
    // both must be set before LoadFormStrings runs.
    void SetUp() override { InitFirm(QStringLiteral("Halwick Group Ltd"), QStringLiteral("CorvexPro")); }
    void TearDown() override { ResetBranding(); }
};

} // namespace

TEST_F(FormStringsTest, DesignCaptionsOfARealForm)
{
    QWidget form;
    Ui::CaptionTestForm ui;
    ui.setupUi(&form);
    LoadFormStrings(&form);

    // The title is checked against the resource lookup and against the literal text.
    EXPECT_EQ(form.windowTitle(), LoadResStringEx(5066));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Exposure Time"));
    EXPECT_EQ(ui.cmdOK->text(), QStringLiteral("OK"));            // "9001-A-B": number before the first dash
    EXPECT_EQ(ui.cmdOK->toolTip(), QStringLiteral("Close"));
    EXPECT_EQ(ui.cmdCancel->text(), QStringLiteral("Cancel"));    // no number: as designed
    EXPECT_EQ(ui.lblVersion->text(), QStringLiteral("CorvexPro Version ") + gStrAppVersion);
    // "3.5" before the dash is not a whole number, so the caption stays as designed.
    EXPECT_EQ(ui.lblDecimal->text(), QStringLiteral("3.5-not an id"));
    EXPECT_EQ(ui.chkNoDash->text(), QStringLiteral("-9007"));
    EXPECT_EQ(ui.optYes->text(), QStringLiteral("Yes"));
    EXPECT_EQ(ui.fraDetails->title(), QStringLiteral("Halwick Group Ltd"));
    EXPECT_EQ(ui.txtOther->text(), QStringLiteral("9001-untouched"));  // not a captioned control
    EXPECT_EQ(ui.tabPages->tabText(0), QStringLiteral("Leq"));
    EXPECT_EQ(ui.tabPages->tabText(1), QStringLiteral("Peak"));
}

TEST_F(FormStringsTest, MenusAndActions)
{
    QMainWindow window;
    // Menu titles and action texts follow the same rule, and "&Open" has no number and keeps its
    // text.
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("9007-File"));
    QAction *ok = file->addAction(QStringLiteral("9001-OK"));
    QAction *plain = file->addAction(QStringLiteral("&Open"));
    LoadFormStrings(&window);
    EXPECT_EQ(file->title(), QStringLiteral("Close"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(plain->text(), QStringLiteral("&Open"));
}

TEST_F(FormStringsTest, CaptionConversionRules)
{
    // A bare number converts like one with a dash. Number 2000 has no string, so the result is the
    // number itself. A leading letter or dash, or an empty caption, leaves the text unchanged.
    struct Case { const char *design, *expected; } cases[] = {
        {"9013-Yes", "Yes"},
        {"9001", "OK"},
        {"2000-missing", "2000"},
        {"3.5", "3.5"},
        {"-9007", "-9007"},
        {"x9001-OK", "x9001-OK"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertDesignCaption(QString::fromLatin1(c.design)), QString::fromLatin1(c.expected)) << c.design;
    // A design id beyond 16 bits is a fault of the form design and is reported as such.
    EXPECT_THROW(ConvertDesignCaption(QStringLiteral("70000-Too big")), AppError);
}

TEST(AppIconTest, LoadsFromResources)
{
    // The check on the 32 by 32 pixmap shows the icon holds image data, not just a non-null
    // handle.
    InitAppIcon();
    EXPECT_FALSE(gObjAppIcon.isNull());
    EXPECT_FALSE(gObjAppIcon.pixmap(32, 32).isNull());
}
