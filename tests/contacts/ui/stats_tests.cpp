// The statistics window: the report in its text, Copy through the clipboard, Back, and the one-call launcher.

#include "contacts/data/rvlnStatistics.h"
#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlnstats.h"
#include "foundation/ModuleProfile.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace rvln;

// Drives the statistics window through its real widgets over a newly made database, once set up by
// hand and once through the launcher. The first test compares the text on show with a report
// computed straight from the same database, then clicks Copy and Back, finding the widgets by
// object name. The module profile is shared by the whole process, so this test saves it first and
// puts it back at the end.
TEST(StatisticsWindow, ShowsTheReportAndCopiesIt)
{
    const TModuleProfile saved = moduleProfile();
    setModuleProfile(TModuleProfile::contactManager());
    testenv::TempDir dir;
    const QString path = dbtest::newDatabase(dir);
    SqliteDatabase db(path, TOpenMode::MustExist);
    TRvln_Stats window;
    window.setDatabase(&db);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("memoStats"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), statisticsReport(&db).join(u'\n'));
    testenv::saveScreenshot(&window, QStringLiteral("statistics"));

    // A known text goes onto the clipboard first, so the comparison after the click can only pass
    // if Copy replaced it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnCopyStats")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), memo->toPlainText());
    EXPECT_FALSE(memo->textCursor().hasSelection());

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnBack")), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    setModuleProfile(saved);
}

TEST(StatisticsWindow, TheLauncherShowsItModally)
{
    testenv::TempDir dir;
    SqliteDatabase db(dbtest::newDatabase(dir), TOpenMode::MustExist);
    QString text;
    // The callback has to be registered before execute(), which returns only once the modal window
    // closes, and it is the callback that closes it.
    testenv::whenModalShown([&text](QWidget* pModal) {
        text = pModal->findChild<QPlainTextEdit*>(QStringLiteral("memoStats"))->toPlainText();
        pModal->close();
    });
    TRvln_Stats::execute(db);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Statistics of "))) << text.toStdString();
}

} // namespace
