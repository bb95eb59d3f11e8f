// The batch answerer on dialogs of this process: each --answer clicks a button, and a dialog still open after a
// clicked answer (a search button) gets the next answer; with none left it is rejected. A file dialog takes the
// answer as its path, and its replace question the answer after it.

#include "host/app/DialogAnswerer.h"

#include "tests/support/TestEnv.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A search-like dialog: "&Search" leaves it open (and may ask a question first), OK and Cancel end it.
class SearchLikeDialog : public QDialog {
public:
    explicit SearchLikeDialog(bool pAsks)
    {
        setWindowTitle(QStringLiteral("Search"));
        auto* layout = new QVBoxLayout(this);
        auto* search = new QPushButton(QStringLiteral("&Search"), this);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        for (QPushButton* button : {search, ok, cancel})
            layout->addWidget(button);
        connect(search, &QPushButton::clicked, this, [this, pAsks] {
            ++searches;
            if (pAsks)
                asked = QMessageBox::question(this, QStringLiteral("Question"), QStringLiteral("Go on?"),
                                              QMessageBox::Yes | QMessageBox::No);
        });
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    int searches = 0;
    int asked = 0;
};

TEST(DialogAnswerer, ADialogStillOpenAfterAClickedAnswerGetsTheNextOne)
{
    struct Case {
        const char* name;
        QStringList answers;
        bool asks;
        int result;
        int searches;
        QStringList given; // the answer of each record, in order
        QStringList unused;
    };
    const Case cases[] = {
        {"search, then confirm", {"Search", "OK"}, false, QDialog::Accepted, 1, {"Search", "OK"}, {}},
        {"search, nothing left", {"search"}, false, QDialog::Rejected, 1, {"Search", ""}, {}},
        {"two searches", {"Search", "Search", "Cancel"}, false, QDialog::Rejected, 2, {"Search", "Search", "Cancel"}, {}},
        {"a closing answer ends it", {"OK", "Search"}, false, QDialog::Accepted, 0, {"OK"}, {"Search"}},
        {"no such button", {"Find", "OK"}, false, QDialog::Rejected, 0, {""}, {"Find", "OK"}},
        // The question the search asks takes the next answer; the dialog then gets the one after it.
        {"a question in between", {"Search", "Yes", "OK"}, true, QDialog::Accepted, 1, {"Search", "Yes", "OK"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::app::DialogAnswerer answerer(c.answers);
        SearchLikeDialog dialog(c.asks);
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(dialog.searches, c.searches);
        if (c.asks) {
            EXPECT_EQ(dialog.asked, QMessageBox::Yes);
        }
        QStringList given;
        for (const host::app::DialogRecord& record : answerer.records())
            given << record.answer;
        EXPECT_EQ(given, c.given);
        EXPECT_EQ(answerer.unusedAnswers(), c.unused);
    }
}

TEST(DialogAnswerer, AFileDialogTakesTheAnswerAsItsPath)
{
    testenv::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    const QString fresh = folder + QStringLiteral("/new.xml");
    const QString existing = folder + QStringLiteral("/old.xml");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        QStringList answers;
        QString selected; // empty: the dialog was cancelled
        QStringList given;
        QStringList unused;
    };
    const Case cases[] = {
        {"a new file", {fresh, "OK"}, fresh, {fresh}, {"OK"}},
        {"an empty answer cancels", {"", fresh}, {}, {""}, {fresh}},
        {"nothing left cancels", {}, {}, {""}, {}},
        // The replace question takes the next answer.
        {"replace it", {existing, "Yes"}, existing, {existing, "Yes"}, {}},
        {"do not replace, nothing left", {existing}, {}, {existing, "", ""}, {}},
        {"do not replace, another file", {existing, "No", fresh}, fresh, {existing, "No", fresh}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::app::DialogAnswerer answerer(c.answers);
        QFileDialog dialog(nullptr, QStringLiteral("Export"), folder, QStringLiteral("SOX XML (*.xml)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const int result = dialog.exec();
        EXPECT_EQ(result, c.selected.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        if (!c.selected.isEmpty()) {
            EXPECT_EQ(dialog.selectedFiles(), QStringList{c.selected});
        }
        QStringList given;
        for (const host::app::DialogRecord& record : answerer.records())
            given << record.answer;
        EXPECT_EQ(given, c.given);
        EXPECT_EQ(answerer.unusedAnswers(), c.unused);
    }
}

} // namespace
