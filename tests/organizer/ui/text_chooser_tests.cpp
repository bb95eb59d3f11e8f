// The text chooser in a test dialog: its text in the project (as typed and expanded), which changes announce an
// edit, loading and saving text files through its file dialogs, and "..." without a text manager.

#include "tests/organizer/ui/frames_fixture.h"

#include "foundation/AppRegistry.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "organizer/ui/frameTextChooser.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace K = ContactFieldKeys;

namespace {

using frametest::FramesTest;

// Each test gets a chooser bound to the project nodes /texts/front_text and /texts/front_text_ph
// and placed in a dialog. Tests put text in with setNode() or keystrokes, run loadText(),
// storeText() or a button, and read back through text() and node(). Edits are counted on the
// fixture's bus, so a test calls clearBus() after its own preparation.
class TextChooser : public FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        frame = makeChooser();
        hostDialog(frame);
    }

    // Static and free of the dialog, so a test can build a second chooser on the same nodes. The
    // caller takes over the returned object: SetUp() passes it to hostDialog(), the reopening test
    // to a unique_ptr.
    static TfrmTextChooser* makeChooser()
    {
        auto* chooser = new TfrmTextChooser;
        chooser->setStorePath(QStringLiteral("texts"));
        chooser->setStoreKey(QStringLiteral("front_text"));
        chooser->setStoreKeyPH(QStringLiteral("front_text_ph"));
        return chooser;
    }

    QString text() const { return frame->editor()->toPlainText(); }
    // Gives nullopt when the query finds no node, which keeps a missing node apart from one
    // holding an empty text.
    std::optional<QString> node(const QString& pPath)
    {
        QString value;
        if (!global().BskDOM()->query(pPath, nullptr, value))
            return std::nullopt;
        return value;
    }
    void setNode(const QString& pName, const QString& pText)
    {
        // /texts is looked up afresh on each call, so the helper also works right after
        // clearAll().
        const auto texts = global().BskDOM()->queryNode(QStringLiteral("/texts"), nullptr, true);
        global().BskDOM()->setNode(texts.get(), pName, pText);
    }
    void click(const char* pButton)
    {
        // The name must be the object name of a QToolButton, since findChild() returns null for
        // any other. A click that opens a dialog returns after the dialog has closed, so the
        // driver answering it has to exist before the call.
        QTest::mouseClick(frame->findChild<QToolButton*>(QString::fromLatin1(pButton)), Qt::LeftButton);
    }
    QString file(const char* pName) const { return QString::fromStdString(dir.file(pName)); }
    void writeBytes(const QString& pPath, const QByteArray& pBytes)
    {
        QFile out(pPath);
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // the file. On success the QFile destructor flushes and closes, so the bytes are on disk
        // before a button is clicked.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pBytes);
    }
    QByteArray readBytes(const QString& pPath)
    {
        QFile in(pPath);
        // The marker text lets a comparison tell an unreadable file from an empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    TfrmTextChooser* frame = nullptr;
};

TEST_F(TextChooser, LoadsTheTypedTextElseTheExpandedOneWithoutAnnouncingIt)
{
    const struct {
        const char* name;
        // An engaged optional holding QString() writes a node with empty text, while nullopt
        // writes no node. The "typed empty" case shows that an empty typed text counts as none and
        // the expanded text is shown.
        std::optional<QString> typed;
        std::optional<QString> expanded;
        QString shown;
    } cases[] = {
        {"both", QStringLiteral("Dear #ALNM#"), QStringLiteral("Dear Keller"), QStringLiteral("Dear #ALNM#")},
        {"expanded only", std::nullopt, QStringLiteral("Dear Keller"), QStringLiteral("Dear Keller")},
        {"typed empty", QString(), QStringLiteral("Dear Keller"), QStringLiteral("Dear Keller")},
        {"neither", std::nullopt, std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        global().BskDOM()->clearAll();
        if (c.typed)
            setNode(QStringLiteral("front_text_ph"), *c.typed);
        if (c.expanded)
            setNode(QStringLiteral("front_text"), *c.expanded);
        // The old content proves that loading replaces the text even when neither node exists.
        // Setting it is itself an edit, so the bus is cleared afterwards and before loadText().
        frame->editor()->setPlainText(QStringLiteral("left over"));
        clearBus();
        frame->loadText();
        EXPECT_EQ(text(), c.shown) << c.name;
        EXPECT_EQ(editedCount(), 0) << c.name;
    }
}

TEST_F(TextChooser, StoresTypedAndExpandedAndShowsTheTypedTextOnReopening)
{
    // The placeholders draw on this contact: #ASLT# becomes the salutation "Frau" and #ALNM# the
    // last name "Keller" in the stored expanded text.
    TBaseContactItem& account = *global().Rolvane()->getContact(ContactKeys::account);
    account.setData(K::salutation, QStringLiteral("Frau"));
    account.setData(K::lastname, QStringLiteral("Keller"));
    frame->loadText();
    frame->editor()->setFocus();
    QTest::keyClicks(frame->editor(), QStringLiteral("Dear #ASLT# #ALNM#,"));
    QTest::keyClick(frame->editor(), Qt::Key_Tab);
    EXPECT_EQ(text(), QStringLiteral("Dear #ASLT# #ALNM#,\t")) << "the editor takes tabs";
    // "Dear #ASLT# #ALNM#," has 19 characters and the tab is the twentieth. The preceding
    // loadText() adds nothing to the count.
    EXPECT_EQ(editedCount(), 20) << "every change announces an edit";
    testenv::saveScreenshot(dialog.get(), QStringLiteral("frameTextChooser"));

    frame->storeText();
    EXPECT_EQ(node(QStringLiteral("/texts/front_text_ph")), QStringLiteral("Dear #ASLT# #ALNM#,\t"));
    EXPECT_EQ(node(QStringLiteral("/texts/front_text")), QStringLiteral("Dear Frau Keller,\t"));

    // A second chooser shares no editor state with the first, so what it shows must come from the
    // project. It gets the typed text with its placeholders, not "Dear Frau Keller,".
    std::unique_ptr<TfrmTextChooser> reopened(makeChooser());
    reopened->loadText();
    EXPECT_EQ(reopened->editor()->toPlainText(), QStringLiteral("Dear #ASLT# #ALNM#,\t"));

    frame->setGroupCaption(QStringLiteral("End Text"));
    EXPECT_EQ(frame->findChild<QGroupBox*>(QStringLiteral("grpbxTxtChosser"))->title(), QStringLiteral("End Text"));
}

TEST_F(TextChooser, WithoutHostTheTextStaysWhereItIs)
{
    setNode(QStringLiteral("front_text_ph"), QStringLiteral("in the project"));
    // While detached, loading must not clear the editor and storing must not reach the project.
    // The host is attached again before node() asks global() for the stored value.
    detach();
    frame->editor()->setPlainText(QStringLiteral("typed"));
    frame->loadText();
    EXPECT_EQ(text(), QStringLiteral("typed"));
    frame->storeText();
    attach();
    EXPECT_EQ(node(QStringLiteral("/texts/front_text_ph")), QStringLiteral("in the project"));
}

TEST_F(TextChooser, LoadsTextFilesAsTheUsersEdit)
{
    // Bytes that are not valid UTF-8, such as a lone FC, are read as Windows-1252. Line ends
    // become \n, the final one is dropped, and a leading UTF-8 mark does not show up in the text.
    // The literals are split before "e" because a hex escape would otherwise swallow that letter
    // as another digit.
    const struct {
        const char* name;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"UTF-8 with CR LF", "Gr\xC3\xBC\xC3\x9F" "e\r\nZeile 2\r\n", QStringLiteral("Grüße\nZeile 2")},
        {"Windows-1252", "Gr\xFC\xDF" "e \x80 5\n", QStringLiteral("Grüße € 5")},
        {"UTF-8 mark", "\xEF\xBB\xBF" "Stra\xC3\x9F" "e", QStringLiteral("Straße")},
        {"empty", "", QString()},
    };
    for (const auto& c : cases) {
        const QString path = file("in.txt");
        writeBytes(path, c.bytes);
        frame->editor()->setPlainText(QStringLiteral("before"));
        clearBus();
        frametest::FileDialogDriver answer(path);
        click("btnLoadText");
        EXPECT_EQ(answer.count(), 1) << c.name;
        EXPECT_EQ(text(), c.shown) << c.name;
        // Replacing the text may announce more than one change, so just a minimum is checked. The
        // empty file counts too, as it removes "before".
        EXPECT_GE(editedCount(), 1) << c.name;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(TextChooser, AFileThatCannotBeReadLeavesTheEditorAlone)
{
    frame->editor()->setPlainText(QStringLiteral("kept"));
    clearBus();
    {
        // A driver without a path cancels the dialog. The block ends its life before the next
        // driver is created, so the two never compete for one dialog.
        frametest::FileDialogDriver cancel;
        click("btnLoadText");
        EXPECT_EQ(cancel.count(), 1);
    }
    const QString missing = file("missing.txt");
    frametest::FileDialogDriver answer(missing);
    click("btnLoadText");
    EXPECT_EQ(text(), QStringLiteral("kept"));
    EXPECT_EQ(editedCount(), 0);
    // One box in total means the cancelled dialog reported nothing. This is an ASSERT because
    // last() below needs an entry.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().Text.startsWith(QStringLiteral("Cannot open file \"") + missing + u'"'))
        << boxes.last().Text.toStdString();
}

TEST_F(TextChooser, SavesTheTextAsUtf8AndReportsAFileThatCannotBeWritten)
{
    frame->editor()->setPlainText(QStringLiteral("Grüße\n\tZeile 2"));
    {
        frametest::FileDialogDriver answer(file("notes"));
        click("btnSaveText");
        EXPECT_EQ(answer.count(), 1);
    }
    // The name "notes" gains .txt, the text is written as UTF-8 without a mark, and a final \n is
    // added that the editor text lacks. Loading drops such a line end again.
    EXPECT_EQ(readBytes(file("notes.txt")), QByteArray("Gr\xC3\xBC\xC3\x9F" "e\n\tZeile 2\n")) << "default extension";

    // The folder is never created, so opening the file for writing fails.
    const QString blocked = file("no-folder/notes.txt");
    {
        frametest::FileDialogDriver answer(blocked);
        click("btnSaveText");
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().Text.startsWith(QStringLiteral("Cannot create file \"") + blocked + u'"'))
        << boxes.last().Text.toStdString();
    EXPECT_FALSE(QFile::exists(blocked));
    EXPECT_EQ(text(), QStringLiteral("Grüße\n\tZeile 2"));
}

TEST_F(TextChooser, WithoutTextManagerNoComposerOpens)
{
    fakecm::TFakeContactManager fake(dir);
    ASSERT_TRUE(registerModule(fakecm::kModule));
    global().Rolvane()->setDatabase(QStringLiteral("/data/contacts.sqb"));
    // A language set in advance makes it visible if the failed attempt overwrites the setting.
    global().Reg()->setSettingKey(QStringLiteral("TextItemChooser"), QStringLiteral("Language"), QStringLiteral("fr"));
    frame->editor()->setPlainText(QStringLiteral("kept"));
    clearBus();

    EXPECT_EQ(frame->acGetText->text(), QStringLiteral("..."));
    EXPECT_EQ(frame->acGetText->toolTip(), QStringLiteral("Get text items"));
    click("btnGetText");

    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Could not create text manager.")});
    EXPECT_EQ(text(), QStringLiteral("kept"));
    EXPECT_EQ(editedCount(), 0);
    // The database path is handed over before the text manager is requested. Calls made earlier
    // are left open by comparing just the end of the list.
    EXPECT_TRUE(fake.calls().join(u'|').endsWith(QStringLiteral("selectActiveDB(/data/contacts.sqb)|getTextManager")))
        << fake.calls().join(u'|').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(global().Reg()->getSettingKey(QStringLiteral("TextItemChooser"), QStringLiteral("Language")),
              QStringLiteral("fr"))
        << "a composer that never opened keeps the language last used";
}

} // namespace
