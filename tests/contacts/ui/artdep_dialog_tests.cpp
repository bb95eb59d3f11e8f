// The article dependencies dialog driven offscreen: what it shows, what its getters return for typed lines, and
// that what it stores is what the discount matching accepts or rejects.

#include "contacts/data/DiscountMatch.h"
#include "contacts/ui/rvlnartdep.h"
#include "tests/support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a new dialog, already shown, with line() and memo() to find its editors by object
// name and type() to fill them key by key. The tests go both ways: typed lines are read through
// the getters as comma-separated texts, and loadDependencies() turns such texts back into lines.
// One test hands the getters' results to acceptDiscountRow(), so that a change to the stored form
// that the matching does not understand is noticed.
class ArtDepDialog : public testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        // Waits until the window is really on screen, so that keys, clicks and editor heights act
        // on a dialog that has been laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QLineEdit* line(const char* pName) { return form.findChild<QLineEdit*>(pName); }
    QPlainTextEdit* memo(const char* pName) { return form.findChild<QPlainTextEdit*>(pName); }
    // Types the text as a user would: each "\n" is the Enter key.
    void type(QWidget* pEditor, const QString& pText)
    {
        // split keeps empty parts: "XT*\n\nAB?" gives three parts and so two Enter keys, with an
        // empty line between the patterns.
        const QStringList lines = pText.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            // Enter comes between the parts, not after the last one, so text without a final "\n"
            // ends without an extra line.
            if (i > 0)
                QTest::keyClick(pEditor, Qt::Key_Return);
            QTest::keyClicks(pEditor, lines[i]);
        }
    }

    // Held by value, so tests do not share state, but the cases inside one test do and have to
    // clear it themselves.
    TRvln_ArtDepForm form;
};

TEST_F(ArtDepDialog, ShowsItsFieldsWithTheirHints)
{
    EXPECT_EQ(form.windowTitle(), "Article dependencies");
    EXPECT_EQ(form.minimumSize(), QSize(384, 300));
    // The result of the mask is nonzero as soon as one of these flags is set, so this demands that
    // none of them is.
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                       Qt::WindowContextHelpButtonHint | Qt::WindowSystemMenuHint));
    form.setDiscountName("Rahmenvertrag");
    EXPECT_EQ(line("edtDiscountName")->text(), "Rahmenvertrag");
    EXPECT_FALSE(line("edtDiscountName")->isEnabled());

    struct Control {
        const char* name;
        const char* label;
        const char* hint;
    };
    const Control controls[] = {
        {"edtArtManufacturer", "Manufacturer ID",
         "Insert ONE manufacturer ID if the discounts depends on a special maufacturer."},
        {"edtArtProgram", "Program ID", "insert ONE program ID if the discounts depends on a special program"},
        {"edtArtSpec", "Base article numbers",
         "Insert one base article number per line if the discount depends on special article(s). Placeholders * "
         "and ? are allowed. Example: XT*"},
        {"edtArtFeatures", "Article variant codes",
         "Insert one variant code per line if the discount depends on special configuration. Placeholders * and ? "
         "are allowed. Example: MAT1=B9"},
    };
    for (const Control& c : controls) {
        QWidget* editor = form.findChild<QWidget*>(c.name);
        ASSERT_TRUE(editor) << c.name;
        EXPECT_EQ(editor->toolTip(), c.hint) << c.name;
        bool labelled = false;
        // The label is recognized by its buddy, the editor that its shortcut would focus, together
        // with its text. One matching label is enough; a right text beside the wrong editor does
        // not count.
        for (QLabel* label : form.findChildren<QLabel*>())
            labelled |= label->buddy() == editor && label->text() == c.label;
        EXPECT_TRUE(labelled) << c.name;
    }
    EXPECT_EQ(memo("edtArtSpec")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // The variant codes take the height the dialog gains.
    const int before = memo("edtArtFeatures")->height();
    const int specBefore = memo("edtArtSpec")->height();
    form.resize(form.width(), form.height() + 200);
    // Lets the pending layout events run; without it the heights could still be the old ones.
    QTest::qWait(0);
    // Of the 200 pixels gained, more than 150 must go to the variant codes, while the base
    // articles may grow by 10 at most.
    EXPECT_GT(memo("edtArtFeatures")->height(), before + 150);
    EXPECT_LE(memo("edtArtSpec")->height(), specBefore + 10);
    // Fills the dialog for the screenshot. The quoted text holds two variant codes, "MAT1=B9 X"
    // and "COL=*".
    form.loadDependencies("KRN", "SX", "XT*,AB?", "\"MAT1=B9 X\",COL=*");
    testenv::saveScreenshot(&form, "article-dependencies");
}

TEST_F(ArtDepDialog, TypedLinesBecomeTheStoredTexts)
{
    // Blanks alone count as no manufacturer, so the getter returns an empty text.
    type(line("edtArtManufacturer"), "   ");
    type(memo("edtArtSpec"), "XT*\n\nAB?");
    // Outer blanks are trimmed and the blank line is dropped, but the blank inside "MAT1=B9 X"
    // belongs to the code. That item is therefore stored in quotes, while "COL=*" needs none.
    type(memo("edtArtFeatures"), "  MAT1=B9 X  \n \nCOL=*");
    EXPECT_EQ(form.getManufacturerDependency(), "");
    EXPECT_EQ(form.getProgramDependency(), "");
    EXPECT_EQ(form.getSpecDependency(), "XT*,AB?");
    EXPECT_EQ(form.getFeatureDependency(), "\"MAT1=B9 X\",COL=*");
    EXPECT_TRUE(form.hasDependencies());

    // Loaded back, each item is one line again.
    form.loadDependencies(" KRN ", "P1", form.getSpecDependency(), form.getFeatureDependency());
    // Loading shows the text as it was stored; the blanks are removed only when the getter reads
    // it.
    EXPECT_EQ(line("edtArtManufacturer")->text(), " KRN ");
    EXPECT_EQ(form.getManufacturerDependency(), "KRN");
    EXPECT_EQ(memo("edtArtSpec")->toPlainText(), "XT*\nAB?");
    EXPECT_EQ(memo("edtArtFeatures")->toPlainText(), "MAT1=B9 X\nCOL=*");

    form.clearDependencies();
    EXPECT_FALSE(form.hasDependencies());
    // Whitespace in the editors, even over several lines, must not count as a dependency.
    type(memo("edtArtSpec"), "   \n\t\n ");
    type(memo("edtArtFeatures"), " \n");
    type(line("edtArtProgram"), "  ");
    EXPECT_FALSE(form.hasDependencies());
}

TEST_F(ArtDepDialog, LinesWithQuotesCommasSemicolonsAndControlsComeBackAsTyped)
{
    // The lines hold characters that have a meaning in the stored form: quotes, the comma and the
    // semicolon, also a lone quote and a semicolon at the end. The control character is one
    // character between x and y, since y is not a hex digit and ends the escape.
    const QString lines = QStringLiteral("say \"hi\"\na,b\nc;d\n\"\nx\x01y\nend;");
    for (QPlainTextEdit* editor : {memo("edtArtSpec"), memo("edtArtFeatures")}) {
        editor->setPlainText(lines);
    }
    // Both texts are taken before the clearing, because the getters read the editors.
    const QString spec = form.getSpecDependency();
    const QString features = form.getFeatureDependency();
    form.clearDependencies();
    form.loadDependencies(QString(), QString(), spec, features);
    EXPECT_EQ(memo("edtArtSpec")->toPlainText(), lines);
    EXPECT_EQ(memo("edtArtFeatures")->toPlainText(), lines);
    // An older ";" list of base articles shows one pattern per line.
    form.loadDependencies(QString(), QString(), "XT*;AB?", QString());
    EXPECT_EQ(memo("edtArtSpec")->toPlainText(), "XT*\nAB?");
    EXPECT_EQ(form.getSpecDependency(), "XT*,AB?");
}

TEST_F(ArtDepDialog, WhatItStoresIsWhatTheMatchingAccepts)
{
    struct Article {
        const char* manufacturer;
        const char* series;
        const char* base;
        const char* variant;
        bool accepted;
    };
    struct Case {
        const char* name;
        const char* manufacturer;
        const char* program;
        const char* spec;
        const char* features;
        QList<Article> articles;
    };
    // In a pattern "?" stands for exactly one character: "AB?" takes ABC but not AB, and "P?"
    // takes P1 but not P12. A pattern has to fit from the start, so "XT*" refuses YXT1. One
    // fitting line is enough, as each accepted article of the variant case meets just one of the
    // two codes. Manufacturer and program must both fit, and "krn" shows that case matters. With
    // nothing set, any article passes.
    const Case cases[] = {
        {"base patterns, one per line", "", "", "XT*\n\nAB?", "",
         {{"M", "S", "XT100", "", true}, {"M", "S", "ABC", "", true}, {"M", "S", "AB", "", false},
          {"M", "S", "YXT1", "", false}}},
        {"a pattern holding a semicolon stays one pattern", "", "", "X;Y", "",
         {{"M", "S", "X;Y", "", true}, {"M", "S", "X", "", false}, {"M", "S", "Y", "", false}}},
        {"a variant code with a blank", "", "", "", "MAT1=B9 X\nCOL=R*",
         {{"M", "S", "A1", "\"MAT1=B9 X\"", true}, {"M", "S", "A1", "A1.COL=RED;X=1", true},
          {"M", "S", "A1", "MAT1=B9", false}}},
        {"manufacturer and program", " KRN ", "P?", "", "",
         {{"KRN", "P1", "A", "", true}, {"krn", "P1", "A", "", false}, {"KRN", "P12", "A", "", false}}},
        {"nothing set", "  ", "", " \n ", "",
         {{"ANY", "", "", "", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one dialog, and type() adds to the text already there.
        form.clearDependencies();
        type(line("edtArtManufacturer"), QString::fromUtf8(c.manufacturer));
        type(line("edtArtProgram"), QString::fromUtf8(c.program));
        type(memo("edtArtSpec"), QString::fromUtf8(c.spec));
        type(memo("edtArtFeatures"), QString::fromUtf8(c.features));

        // The other members keep their defaults, so within a case the outcome depends on the four
        // texts from the dialog.
        discount::DiscountRow row;
        row.articleManufacturer = form.getManufacturerDependency();
        row.articleProgram = form.getProgramDependency();
        row.articleSpec = form.getSpecDependency();
        row.articleFeatures = form.getFeatureDependency();
        for (const Article& a : c.articles) {
            const discount::ArticleIdentity article{QString::fromUtf8(a.manufacturer), QString::fromUtf8(a.series),
                                                    QString::fromUtf8(a.base), QString::fromUtf8(a.variant)};
            EXPECT_EQ(discount::acceptDiscountRow(row, article, discount::DiscountKind::Customer, 45000), a.accepted)
                << a.base << " " << a.variant << " against " << row.articleSpec.toStdString() << " / "
                << row.articleFeatures.toStdString();
        }
    }
}

TEST_F(ArtDepDialog, OkAndCancelEndTheDialog)
{
    // OK comes first: the result of a new QDialog is already Rejected, so Accepted can only come
    // from this click. The click also hides the dialog, which is why it is shown again for Cancel.
    QTest::mouseClick(form.findChild<QPushButton*>("btnArtDepOK"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>("btnArtDepCancel"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

} // namespace
