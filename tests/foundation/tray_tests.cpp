// The picture tray offscreen: layout in rows, selection by mouse and keys, type-ahead, the item file (raw and
// packed), and a damaged file that leaves the tray as it was.
#include "foundation/ScrlTray.h"
#include "foundation/ScrlTrayFile.h"
#include "foundation/pak.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives one TScrollTray offscreen and checks its layout, selection, events and item file. gtest
// builds a new fixture for each test that uses it, so such a test starts with its own tray, whose
// client area SetUp fixes at 400 pixels; the layout numbers rest on that width. addItem makes an
// item and hands it to the tray, and tests keep plain pointers to it. The file tests write into
// the temporary folder and read back through a tray or through the byte functions.
class Tray : public ::testing::Test {
protected:
    void SetUp() override
    {
        tray = std::make_unique<TScrollTray>();
        tray->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // a fixed client width
        tray->show();
        // The frame and the scroll bar take this much of the outer width. Adding it to 400 makes
        // the viewport itself 400 wide, whatever the style draws.
        const int chrome = tray->width() - tray->viewport()->width();
        tray->resize(400 + chrome, 250);
        ASSERT_EQ(tray->viewport()->width(), 400);
    }

    TTrayItem* addItem(const QString& pCaption = QString(), QSize pPicture = QSize())
    {
        auto* item = new TTrayItem(tray.get());
        item->setCaption(pCaption);
        if (pPicture.isValid()) {
            QImage picture(pPicture, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            item->setBitmap(picture);
        }
        tray->add(item);
        return item;
    }

    QString file(const char* pName) const { return QString::fromStdString(dir.file(pName)); }

    testenv::TempDir dir;
    std::unique_ptr<TScrollTray> tray;
};

TEST_F(Tray, RowsWrapAtTheClientWidth)
{
    for (int i = 0; i < 10; ++i)
        addItem();
    ASSERT_EQ(tray->getItem(0)->width(), 100); // the minimum column width and the frame space on both sides
    // The first column starts at 5 and the third at 215, so columns step by 105. A fourth would
    // start at 320 and end at 420, past the 400 available.
    EXPECT_EQ(tray->ColCount(), 3);
    EXPECT_EQ(tray->RowCount(), 4);
    EXPECT_EQ(tray->getItem(2)->x(), 215);
    EXPECT_EQ(tray->getItem(3)->x(), 5);
    EXPECT_GT(tray->getItem(3)->y(), tray->getItem(0)->y());
    EXPECT_EQ(tray->getItemXY(215, tray->getItem(2)->y()), tray->getItem(2)); // edges included

    tray->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Ten items in one row are far wider than 400, so the tray must scroll sideways. setDirection
    // itself turns the vertical bar off, overriding the policy set just before.
    tray->setDirection(sdHorz);
    EXPECT_EQ(tray->RowCount(), 1);
    EXPECT_EQ(tray->ColCount(), 10);
    EXPECT_EQ(tray->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(tray->horizontalScrollBar()->maximum(), 0);
}

TEST_F(Tray, TwoWordCaptionWrapsUnderThePicture)
{
    TTrayItem* item = addItem(u"Walnut Cabinet"_s, QSize(60, 40));
    const QFontMetrics metrics(item->font());
    // Text widths depend on the installed font, so these two checks come first: the numbers below
    // hold only if the font meets them.
    ASSERT_LE(metrics.horizontalAdvance(u"Cabinet"_s), 80);
    ASSERT_GT(metrics.horizontalAdvance(u"Walnut Cabinet"_s), 60);
    int width = 0;
    // The call also overwrites width: 0 goes in, 80 comes out. With a line spacing of 15 the
    // height must reach 40 + 10 + 30 + 20 - 2 = 98; a caption on one line would give about 85 and
    // fail.
    const int height = item->getMinHeight(width);
    EXPECT_EQ(width, 80);
    // Picture, gap, two caption lines, frame space above and below.
    EXPECT_GE(height, 40 + 10 + 2 * metrics.lineSpacing() + 20 - 2);

    addItem(u"Oak"_s, QSize(50, 50));
    addItem(u"Beech veneer"_s, QSize(40, 30));
    tray->setHighlightFrame(true);
    tray->setSelection(1);
    testenv::saveScreenshot(tray.get(), u"picture-tray"_s);
}

TEST_F(Tray, TypeAheadFindsTheNextCaption)
{
    for (const QString& caption : {u"Apple"_s, u"Banana"_s, u"Berry"_s})
        addItem(caption);
    // The search starts after the selected item and wraps round. From Banana at 1 the first B
    // reaches Berry at 2; the second passes Apple at 0 and returns to Banana.
    tray->setSelection(1);
    tray->setFocus();
    QTest::keyClick(tray.get(), Qt::Key_B);
    EXPECT_EQ(tray->Selection(), 2);
    QTest::keyClick(tray.get(), Qt::Key_B);
    EXPECT_EQ(tray->Selection(), 1);
    QTest::keyClick(tray.get(), Qt::Key_Z); // no caption: nothing changes
    EXPECT_EQ(tray->Selection(), 1);
    QTest::keyClick(tray.get(), Qt::Key_End);
    EXPECT_EQ(tray->Selection(), 2);
    QTest::keyClick(tray.get(), Qt::Key_Home);
    EXPECT_EQ(tray->Selection(), 0);
    QTest::keyClick(tray.get(), Qt::Key_Right);
    EXPECT_EQ(tray->Selection(), 1);
    EXPECT_TRUE(tray->getItem(1)->Selected());
    EXPECT_FALSE(tray->getItem(0)->Selected());
}

TEST_F(Tray, DeletingKeepsASelection)
{
    for (int i = 0; i < 3; ++i)
        addItem(QString::number(i));
    tray->setSelection(2);
    tray->deleteItem(2);
    EXPECT_EQ(tray->Selection(), 1);
    EXPECT_TRUE(tray->getItem(1)->Selected());
    // Items behind a deleted one move up, so deleting index 0 twice removes both that are left.
    tray->deleteItem(0);
    tray->deleteItem(0);
    EXPECT_EQ(tray->ItemCount(), 0);
    EXPECT_EQ(tray->Selection(), -1);
    EXPECT_THROW(tray->setItem(0, TTrayItem()), std::out_of_range);
}

TEST_F(Tray, ClicksSelectToggleAndReachTheEvents)
{
    TTrayItem* first = addItem(u"one"_s);
    addItem(u"two"_s);
    QList<int> clicked, doubleClicked;
    tray->OnItemClick = [&](TTrayItem*, int pIndex) { clicked << pIndex; };
    tray->OnItemDblClick = [&](TTrayItem*, int pIndex) { doubleClicked << pIndex; };

    // The selection changes at once, but OnItemClick runs only when the event loop handles the
    // posted message, so events must be processed before clicked is read.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(tray->Selection(), 0);
    EXPECT_TRUE(clicked.isEmpty()); // the click is handled later, as a posted message
    QApplication::processEvents();
    EXPECT_EQ(clicked, QList<int>{0});

    tray->setMultiSelect(true);
    EXPECT_TRUE(first->Selected());
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_FALSE(first->Selected()); // a second click deselects it

    QTest::mouseDClick(tray->getItem(1), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(doubleClicked, QList<int>{1});

    // A click still queued when its item is deleted reaches nobody.
    QTest::mouseClick(tray->getItem(1), Qt::LeftButton);
    tray->deleteItem(1);
    // The list still holds clicks handled earlier. It is emptied before the events run, so an
    // entry found afterwards could only come from the queued click.
    clicked.clear();
    QApplication::processEvents();
    EXPECT_TRUE(clicked.isEmpty());
}

TEST_F(Tray, ItemFileRoundTripsRawAndPacked)
{
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "raw");
        tray->clear();
        addItem(u"Walnut"_s, QSize(30, 20))->setValue(u"W-1"_s);
        addItem(u"Oak \"light\""_s);
        tray->setFrameSpace(7);
        tray->setColor(makeColor(1, 2, 3));
        tray->setCompressed(packed);
        tray->saveItemFile(file("tray.bin"));

        QFile raw(file("tray.bin"));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        QByteArray bytes = raw.readAll();
        // The answer tells whether the bytes were a packed container, so the setting is shown to
        // change the file and not just the property.
        EXPECT_EQ(unpackStream(bytes, false), packed);

        // A second tray shares nothing with the first, so the values below must have come through
        // the file.
        TScrollTray other;
        ASSERT_TRUE(other.loadItemFile(file("tray.bin")));
        ASSERT_EQ(other.ItemCount(), 2);
        EXPECT_EQ(other.getItem(0)->Caption(), u"Walnut"_s);
        EXPECT_EQ(other.getItem(0)->Value(), u"W-1"_s);
        EXPECT_EQ(other.getItem(0)->Bitmap().size(), QSize(30, 20));
        EXPECT_EQ(other.getItem(0)->Bitmap().pixel(0, 0), QColor(Qt::darkCyan).rgb());
        EXPECT_EQ(other.getItem(1)->Caption(), u"Oak \"light\""_s);
        EXPECT_EQ(other.FrameSpace(), 7);
        EXPECT_EQ(other.Color(), makeColor(1, 2, 3));
        EXPECT_EQ(other.Compressed(), packed);
    }
}

TEST_F(Tray, TrailingFieldsAreOptional)
{
    // Only the count: an empty tray, the other settings unchanged, painted white.
    TTrayFileContent content;
    QByteArray bytes = writeTrayFile(content, false).left(4);
    {
        // The inner block closes the file, and so flushes its bytes, before the tray opens it.
        QFile out(file("count-only.bin"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    tray->setFrameSpace(12);
    ASSERT_TRUE(tray->loadItemFile(file("count-only.bin")));
    EXPECT_EQ(tray->ItemCount(), 0);
    EXPECT_EQ(tray->FrameSpace(), 12);
    EXPECT_EQ(tray->Color(), 16777215);

    // A colour field cut short counts as absent; the fields before it are read.
    content.FrameSpace = 3;
    content.Color = makeColor(9, 9, 9);
    bytes = writeTrayFile(content, false);
    // Colour is written last, so cutting two bytes damages that field alone. The read must still
    // succeed and leave the optional empty.
    bytes.chop(2);
    TTrayFileContent read;
    QString error;
    ASSERT_TRUE(readTrayFile(bytes, read, error));
    EXPECT_EQ(read.FrameSpace, 3);
    EXPECT_FALSE(read.Color.has_value());
}

TEST_F(Tray, DamagedFileLeavesTheTrayAsItWas)
{
    addItem(u"kept"_s);
    tray->saveItemFile(file("good.bin"));
    QFile good(file("good.bin"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray lying = bytes;
    lying[0] = 100; // counts more items than the file holds
    QByteArray packed = bytes;
    // Packs in place, so the byte changed next belongs to the container. XOR with a non-zero value
    // alters a byte whatever it was.
    packStream(packed, false);
    packed[packed.size() - 1] = static_cast<char>(packed[packed.size() - 1] ^ 0x5A); // fails its check
    const Case cases[] = {
        {"count beyond the bytes", lying},
        {"record cut short", bytes.left(bytes.size() / 2)},
        {"container failing its check", packed},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        QFile out(file("bad.bin"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        EXPECT_FALSE(tray->loadItemFile(file("bad.bin"))) << c.name;
        // A fatal check, since the next line would use item 0 even if the tray had lost it.
        ASSERT_EQ(tray->ItemCount(), 1) << c.name;
        EXPECT_EQ(tray->getItem(0)->Caption(), u"kept"_s) << c.name;
    }
    EXPECT_FALSE(tray->loadItemFile(file("missing.bin")));
    EXPECT_EQ(tray->ItemCount(), 1);
}

TEST(TrayPicture, GreyWeightsRedGreenAndBlue)
{
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    picture.setPixel(2, 0, qRgb(0, 0, 255));
    const QImage grey = TTrayItem::grayed(picture);
    // Integer division drops the remainder: red gives 7650 / 100 = 76, green 150 and blue 28.
    EXPECT_EQ(qRed(grey.pixel(0, 0)), 255 * 30 / 100);
    EXPECT_EQ(qRed(grey.pixel(1, 0)), 255 * 59 / 100);
    EXPECT_EQ(qRed(grey.pixel(2, 0)), 255 * 11 / 100);
    EXPECT_EQ(qGreen(grey.pixel(0, 0)), qBlue(grey.pixel(0, 0)));
}

} // namespace
