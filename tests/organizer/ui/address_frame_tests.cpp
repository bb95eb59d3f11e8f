// The address form on its own: its fields in the designed tab order and their field keys, filling and saving a
// contact, which fields follow the enabled state, and when edits are announced on the bus.

#include "tests/organizer/ui/frames_fixture.h"

#include "organizer/contacts/cBskContactItem.h"
#include "organizer/ui/frmAdress.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace K = ContactFieldKeys;

namespace {

using frametest::FramesTest;

// The controls in their tab order with the field key each shows.
const std::pair<const char*, const QString*> kTabOrder[] = {
    {"edtCustNum", &K::customerID},   {"btnChooseCntct", nullptr},     {"edtCompany", &K::organization},
    {"edtDepartment", &K::department}, {"edtTitle", &K::title},          {"edtFirstName", &K::firstname},
    {"edtLastName", &K::lastname},    {"edtEMail", &K::email},           {"edtStreet", &K::street},
    {"edtCity", &K::city},            {"edtZip", &K::postcode},          {"edtCounty", &K::country},
    {"edtPOBox", &K::pobox},          {"edtPhone", &K::phone},           {"edtFax", &K::fax},
    {"edtMobile", &K::mobile},        {"mmMemo", &K::description},
};

// Puts a fresh address form into the base fixture's test dialog before a test runs. Controls are
// found by object name, so one renamed in the form must be renamed in kTabOrder and the tests too;
// findChild returns null for an unknown name.
class AddressFrame : public FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        frame = new TfrmAddress;
        hostDialog(frame);
    }

    QWidget* control(const char* pName) { return frame->findChild<QWidget*>(QString::fromLatin1(pName)); }

    TfrmAddress* frame = nullptr;
};

TEST_F(AddressFrame, ControlsFollowTheDesignedTabOrderAndShowTheirKeys)
{
    // Qt's focus chain is a ring without a first widget, so the walk needs a known start. It takes
    // one step per table row; a missing or extra stop shifts the names after it and the two lists
    // differ.
    QWidget* current = control("edtCustNum");
    ASSERT_NE(current, nullptr);
    QStringList order;
    for (std::size_t i = 0; i < std::size(kTabOrder); ++i) {
        order.append(current->objectName());
        // The chain also holds labels and the widgets of the surrounding dialog. Skipping what
        // takes no focus or lies outside the form leaves just the form's own focusable controls.
        do
            current = current->nextInFocusChain();
        while (current->focusPolicy() == Qt::NoFocus || !frame->isAncestorOf(current));
    }
    QStringList expected;
    for (const auto& [name, key] : kTabOrder) {
        expected.append(QString::fromLatin1(name));
        if (key) {
            EXPECT_EQ(frame->fieldOf(*key), control(name)) << name;
        }
    }
    EXPECT_EQ(order, expected);

    // Paired rows: the second field of a pair sits on the right half of the first's row.
    for (const auto& [left, right] : {std::pair{"edtCity", "edtZip"}, {"edtCounty", "edtPOBox"}, {"edtPhone", "edtFax"}}) {
        EXPECT_EQ(control(left)->y(), control(right)->y()) << left;
        EXPECT_GT(control(right)->x(), control(left)->x() + control(left)->width() / 2) << right;
    }
    EXPECT_EQ(control("btnChooseCntct")->y(), control("edtCustNum")->y());
    EXPECT_GT(control("btnChooseCntct")->x(), control("edtCustNum")->x());
    testenv::saveScreenshot(dialog.get(), QStringLiteral("frmAdress"));
}

TEST_F(AddressFrame, ShowsAndSavesEveryKeyOfTheForm)
{
    TBaseContactItem item;
    for (const auto& [name, key] : kTabOrder)
        if (key)
            item.setData(*key, QStringLiteral("v-") + QLatin1String(name));
    item.setData(K::state, QStringLiteral("kept"));
    frame->showContact(item);
    EXPECT_EQ(static_cast<QLineEdit*>(control("edtZip"))->text(), QStringLiteral("v-edtZip"));
    EXPECT_EQ(static_cast<QPlainTextEdit*>(control("mmMemo"))->toPlainText(), QStringLiteral("v-mmMemo"));

    // A missing key shows empty; an empty field stores an empty value; keys the form does not show stay.
    TBaseContactItem sparse;
    sparse.setData(K::city, QStringLiteral("Bern"));
    frame->showContact(sparse);
    EXPECT_EQ(static_cast<QLineEdit*>(control("edtStreet"))->text(), QString());
    QTest::keyClicks(control("edtStreet"), QStringLiteral("Gasse 3"));
    // The target still holds the values of the first fill while the form shows the sparse contact.
    // Fax therefore goes from v-edtFax to empty, which proves that an empty field overwrites an
    // old value.
    frame->saveToContact(item);
    EXPECT_EQ(item.getData(K::street), QStringLiteral("Gasse 3"));
    EXPECT_EQ(item.getData(K::city), QStringLiteral("Bern"));
    EXPECT_EQ(item.getData(K::fax), QString());
    EXPECT_EQ(item.getData(K::description), QString());
    EXPECT_EQ(item.getData(K::state), QStringLiteral("kept"));
    // Sixteen keys of the form plus state make 17. Keys with empty values count too, and saving
    // adds no further key.
    EXPECT_EQ(item.dataCount(), 17);
}

TEST_F(AddressFrame, EnabledStateCoversTheFieldsNotTheButton)
{
    frame->setEnabledState(false);
    // The button is the one row without a key, so key == nullptr holds for it alone: it must stay
    // enabled while the sixteen fields are disabled.
    for (const auto& [name, key] : kTabOrder)
        EXPECT_EQ(control(name)->isEnabled(), key == nullptr) << name;
    frame->setEnabledState(true);
    for (const auto& [name, key] : kTabOrder)
        EXPECT_TRUE(control(name)->isEnabled()) << name;

    frame->changeLblCustNumText(QStringLiteral("Sales Person ID"));
    EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("lblCustNum"))->text(), QStringLiteral("Sales Person ID"));
}

TEST_F(AddressFrame, EditsAreAnnouncedOnlyWhenAllowedAndNotWhileFilling)
{
    // A new frame counts as filling until it was first filled or emptied.
    frame->setAllowEditing(true);
    QTest::keyClicks(control("edtLastName"), QStringLiteral("a"));
    EXPECT_EQ(editedCount(), 0) << "never filled";
    frame->setAllowEditing(false);
    frame->clear();
    QTest::keyClicks(control("edtLastName"), QStringLiteral("b"));
    EXPECT_EQ(editedCount(), 0) << "not allowed yet";

    frame->setAllowEditing(true);
    // One character typed into each of the two controls gives two announcements. The memo is
    // another widget class than the line edits, so it is tested separately.
    QTest::keyClicks(control("edtLastName"), QStringLiteral("c"));
    QTest::keyClicks(control("mmMemo"), QStringLiteral("d"));
    EXPECT_EQ(editedCount(), 2);

    clearBus();
    TBaseContactItem item;
    item.setData(K::lastname, QStringLiteral("Keller"));
    item.setData(K::description, QStringLiteral("memo"));
    frame->showContact(item);
    // Both calls change field texts while editing is allowed, so a count of 0 shows that the form
    // mutes its own changes. The NotEditing check then makes sure that the muting ended with the
    // fill.
    frame->clear();
    EXPECT_EQ(editedCount(), 0) << "filling from the program";
    EXPECT_FALSE(frame->NotEditing());

    // The memo takes tabs as text.
    control("mmMemo")->setFocus();
    // The clear() above left the memo empty, so its text is exactly one tab. Had Tab moved the
    // focus instead, both checks below would fail.
    QTest::keyClick(control("mmMemo"), Qt::Key_Tab);
    EXPECT_EQ(static_cast<QPlainTextEdit*>(control("mmMemo"))->toPlainText(), QStringLiteral("\t"));
    EXPECT_EQ(dialog->focusWidget(), control("mmMemo"));
}

} // namespace
