/*
 * Lays out picture items with captions on a scrollable canvas, paints them, handles selection by
 * mouse and keyboard, and loads and saves them as a file. The tray keeps the items in a list whose
 * order is the layout order, while the canvas owns them as child widgets. An item gets its size
 * from sizeToContent and then its place from updatePositions; the size depends on tray settings,
 * so the item must sit on the canvas first. Item events find their tray through the parent chain
 * and call its handlers. Counters and flags hold back painting and layout during a batch of
 * changes.
 */
#include "foundation/ScrlTray.h"

#include "foundation/ExceptGuard.h"
#include "foundation/ScrlTrayFile.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fCrop.h"
#include "foundation/fCursors.h"
#include "platform/sys/filesave.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Shared by measuring and drawing: captionHeight wraps the text with the same flags as paintEvent,
// so the measured height fits what is drawn.
constexpr int kCaptionFlags = Qt::TextWordWrap | Qt::AlignTop;
// Stands in for the tray's caption distance while an item has no tray.
constexpr int kNoCaptionGap = 10;
constexpr TColor kWhite = 16777215;

QString displayedCaption(const QString& pCaption)
{
    QString text = pCaption;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// ---- TTrayItem

TTrayItem::TTrayItem(TScrollTray* pOwner) : QWidget(pOwner ? pOwner->FCanvas : nullptr)
{
    resize(5, 5);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(cursorFor(crHandPoint));
    // Without tracking Qt sends move events just while a button is down, and OnItemMouseMove would
    // miss plain hovering.
    setMouseTracking(true);
}

TTrayItem* TTrayItem::createSize(TScrollTray* pOwner, int pWidth, int pHeight)
{
    auto* item = new TTrayItem(pOwner);
    item->resize(pWidth, pHeight);
    return item;
}

TScrollTray* TTrayItem::tray() const
{
    // An item sits on the tray's canvas, inside its viewport.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* owner = qobject_cast<TScrollTray*>(w))
            return owner;
    return nullptr;
}

void TTrayItem::setCaption(const QString& pCaption)
{
    if (FCaption != pCaption) {
        FCaption = pCaption;
        update();
    }
}

// Repaints but does not resize. Since the position decides how width and height are added up, the
// caller has to run sizeToContent afterwards, as add and updateAll do.
void TTrayItem::setCaptionPos(TCaptionPos pPos)
{
    if (FCaptionPos != pPos) {
        FCaptionPos = pPos;
        update();
    }
}

void TTrayItem::setBitmap(const QImage& pBitmap)
{
    FBitmap = pBitmap;
    minimizeBMP();
    update();
}

void TTrayItem::setTransparent(bool pValue)
{
    if (FTransparent != pValue) {
        FTransparent = pValue;
        update();
    }
}

void TTrayItem::setGrayed(bool pValue)
{
    if (FGrayed != pValue) {
        FGrayed = pValue;
        update();
    }
}

void TTrayItem::setSelected(bool pValue)
{
    if (FSelected != pValue) {
        FSelected = pValue;
        update();
    }
}

// Copies look, geometry, data and even the parent, but not the selected state. Because the item
// can end up on the source's parent, addItem and insertItem put it back on their own canvas
// afterwards.
void TTrayItem::Assign(const TTrayItem& pSource)
{
    FBitmap = pSource.FBitmap;
    minimizeBMP();
    // A font is copied just when the source has one of its own; otherwise this item goes on
    // inheriting from its parent.
    if (pSource.testAttribute(Qt::WA_SetFont))
        setFont(pSource.font());
    FCaption = pSource.FCaption;
    FCaptionPos = pSource.FCaptionPos;
    setCursor(pSource.cursor());
    setGeometry(pSource.geometry());
    setToolTip(pSource.toolTip());
    FTransparent = pSource.FTransparent;
    FGrayed = pSource.FGrayed;
    // Asks for the source's own hidden state relative to its parent, so an item on a tray that is
    // not shown at the moment still counts as visible.
    setVisible(pSource.isVisibleTo(pSource.parentWidget()));
    if (pSource.parentWidget() && parentWidget() != pSource.parentWidget())
        setParent(pSource.parentWidget());
    FValue = pSource.FValue;
    FGroupIndex = pSource.FGroupIndex;
    FData = pSource.FData;
    update();
}

// Applies the tray's mode to the picture: tmmZero drops it, tmmAll crops it, and any other mode
// leaves it. The tray is found through the parent, so an item without a tray keeps its picture
// until adopt calls this again.
void TTrayItem::minimizeBMP()
{
    TScrollTray* owner = tray();
    if (!owner)
        return;
    if (owner->FMinimizeMode == tmmZero)
        FBitmap = QImage();
    else if (owner->FMinimizeMode == tmmAll && !FBitmap.isNull())
        autoCrop(FBitmap, 0, false);
}

int TTrayItem::captionGap() const
{
    TScrollTray* owner = tray();
    return owner ? owner->FCaptionOfs : kNoCaptionGap;
}

int TTrayItem::frameSpace() const
{
    TScrollTray* owner = tray();
    return owner ? owner->FFrameSpace : 0;
}

// Wrapping breaks between words, so the narrowest usable column is the widest single word, not the
// whole caption. Line breaks count as blanks here, and an empty caption gives 0.
int TTrayItem::getMinTextWidth() const
{
    QString text = FCaption;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word.trimmed()));
    return widest;
}

int TTrayItem::getMinWidth() const
{
    const int text = getMinTextWidth();
    int width = rightCaption() ? text + FBitmap.width() + captionGap() : std::max(text, FBitmap.width());
    if (TScrollTray* owner = tray()) {
        width = std::max(width, owner->FMinColWidth);
        // The upper limit wins over the picture and over FMinColWidth, but not over the widest
        // word, which could not be wrapped. With a picture 100 wide and a limit of 80, a word of
        // 40 gives 80 and a word of 90 gives 90. A limit of 0 means none.
        if (owner->FMaxColWidth > 0 && owner->FMaxColWidth < width)
            width = std::max(owner->FMaxColWidth, text);
    }
    return width;
}

int TTrayItem::captionHeight(int pWidth) const
{
    if (FCaption.isEmpty())
        return 0;
    const QFontMetrics metrics(font());
    // The width is raised to at least 1 because paintEvent passes what is left beside the picture,
    // which can be zero or negative. The large height leaves the wrapped text room to grow.
    const int height =
        metrics.boundingRect(QRect(0, 0, std::max(1, pWidth), 100000), kCaptionFlags, displayedCaption(FCaption))
            .height();
    return height < 4 ? 0 : height;
}

// Also hands back the width the caption was wrapped to: the text column alone for a caption on the
// right, the whole inner width otherwise. With a picture 48 high, a caption of 16, a gap of 10 and
// a frame of 4, a caption below gives 48 + 16 + 10 + 8 = 82, and one on the right gives 48 + 8 =
// 56.
int TTrayItem::getMinHeight(int& pWidth) const
{
    pWidth = rightCaption() ? getMinTextWidth() : getMinWidth();
    const int caption = captionHeight(pWidth);
    int height = rightCaption() ? std::max(caption, FBitmap.height())
                                : FBitmap.height() + caption + (caption > 0 ? captionGap() : 0);
    if (tray())
        height += 2 * frameSpace();
    return height;
}

void TTrayItem::sizeToContent()
{
    int width = 0;
    const int height = getMinHeight(width);
    const int f = frameSpace();
    // For a caption on the right, the width from getMinHeight covers the text alone, so
    // getMinWidth is asked for the sum of text, picture and gap.
    resize(rightCaption() ? getMinWidth() + 2 * f : width + 2 * f, height);
}

QImage TTrayItem::grayed(const QImage& pPicture)
{
    // Three bytes per pixel without alpha, which is what the offset 3 * x below relies on. The
    // conversion yields a separate image, so the item's own picture keeps its colours.
    QImage grey = pPicture.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            uchar* px = line + 3 * x; // stored b0 blue, b1 green, b2 red
            // The weights add up to 100, so the result stays within a byte. Blue 200, green 100
            // and red 50 give (2200 + 5900 + 1500) / 100 = 96.
            const int value = std::clamp((11 * px[0] + 59 * px[1] + 30 * px[2]) / 100, 0, 255);
            px[0] = px[1] = px[2] = static_cast<uchar>(value);
        }
    }
    return grey;
}

void TTrayItem::paintEvent(QPaintEvent*)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        TScrollTray* owner = tray();
        // While a layout or load holds FAutoUpdate up, nothing is painted; updatePositions asks
        // for a repaint of the items once it has lowered the count.
        if (!owner || !isVisible() || owner->FAutoUpdate > 0)
            return;
        // The handler can supply the picture just before it is needed. This has to come before the
        // measurements below, and a true result makes the item take the size of its new content.
        if (owner->OnItemGetBMP && owner->OnItemGetBMP(this))
            sizeToContent();
        if (owner->OnItemPaint)
            owner->OnItemPaint(tpsPrePaint, this);
        if (owner->isVisible() && owner->FShowItems) {
            QPainter painter(this);
            painter.setFont(font());
            const int f = frameSpace();
            const int g = captionGap();
            // The column the caption is wrapped to, chosen as in getMinHeight, so that the height
            // reserved there is the height used here.
            const int a = rightCaption() ? getMinTextWidth() : getMinWidth();
            const QString caption = displayedCaption(FCaption);
            const int pictureWidth = FBitmap.width();
            const int pictureHeight = FBitmap.height();
            // Centres the picture in the column. A column of 100 and a picture of 61 give 19.5,
            // rounded to 20, plus the frame. A picture wider than the column gets a negative
            // offset and loses about as much on the left as on the right.
            QPoint picture(f + static_cast<int>(std::lround((a - pictureWidth) / 2.0)), f);
            QRect captionRect;
            int align = Qt::AlignHCenter;
            switch (FCaptionPos) {
            case cpBottom:
                captionRect = QRect(f, f + pictureHeight + g - 2, a, captionHeight(a));
                break;
            case cpTop:
                captionRect = QRect(f, f - 2, a, captionHeight(a));
                picture.setY(captionHeight(a) + g);
                break;
            case cpRightTop:
            case cpRightBottom: {
                picture = QPoint(f, f);
                const int left = f + pictureWidth + g;
                const int height = captionHeight(width() - left);
                align = Qt::AlignLeft;
                // At the top the caption starts near the picture's upper edge; at the bottom it
                // ends where the picture ends. With a frame of 4, a picture of 48 and a caption of
                // 16 it starts at 36 and ends at 52.
                captionRect = FCaptionPos == cpRightTop
                    ? QRect(left, f - 2, width() - left, height)
                    : QRect(left, f + pictureHeight - height, width() - left, height);
                break;
            }
            case cpBottomLeft:
                picture = QPoint(f, f);
                align = Qt::AlignLeft;
                captionRect = QRect(f, f + pictureHeight + g, width() - f, captionHeight(width() - f));
                break;
            }

            const QPalette& colours = palette();
            if (!caption.isEmpty()) {
                QColor text = colours.color(QPalette::WindowText);
                if (FSelected && isEnabled()) {
                    // The keyboard focus belongs to the tray, not to the item, so the tray is
                    // asked. This is why the tray's focus events repaint the selected item.
                    const bool focused = owner->hasFocus();
                    painter.fillRect(captionRect,
                                     focused ? colours.color(QPalette::Active, QPalette::Highlight)
                                             : colours.color(QPalette::Inactive, QPalette::Mid));
                    text = colours.color(QPalette::Active, QPalette::HighlightedText);
                } else if (!isEnabled()) {
                    text = colours.color(QPalette::Disabled, QPalette::WindowText);
                }
                painter.setPen(text);
                painter.drawText(captionRect, kCaptionFlags | align, caption);
            }

            if (!FBitmap.isNull() && pictureWidth > 0 && pictureHeight > 0) {
                const bool transparent = FTransparent || owner->FTransparent;
                // Greying is lifted for the selected item and for the one under the mouse, which
                // makes them stand out in colour.
                const bool grey = owner->FGrayed && !FSelected && !FMouseIn;
                // A picture that needs no effect is drawn directly, without the conversion and the
                // pixel loop below.
                if (isEnabled() && !FSelected && !transparent && !grey) {
                    painter.drawImage(picture, FBitmap);
                } else {
                    QImage image = grey ? grayed(FBitmap) : FBitmap.convertToFormat(QImage::Format_ARGB32);
                    if (transparent) {
                        image = image.convertToFormat(QImage::Format_ARGB32);
                        // The colour of the top left pixel is taken as background, and pixels
                        // equal to it become fully transparent. This runs on a converted copy,
                        // after greying, so in a greyed picture the grey values are compared.
                        const QRgb mask = image.pixel(0, 0);
                        for (int y = 0; y < image.height(); ++y)
                            for (int x = 0; x < image.width(); ++x)
                                if (image.pixel(x, y) == mask)
                                    image.setPixel(x, y, 0);
                    }
                    if (!isEnabled())
                        painter.setOpacity(0.5);
                    painter.drawImage(picture, image);
                    painter.setOpacity(1.0);
                }
            }

            if (isEnabled() && FMouseIn) {
                QStyleOptionFocusRect option;
                option.initFrom(this);
                option.rect = rect();
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
            }
            if (FSelected && owner->FHighlightFrame) {
                const QRect inner(picture, QSize(pictureWidth, pictureHeight));
                const QRect outer = inner.adjusted(-f, -f, f, f);
                painter.setPen(Qt::NoPen);
                painter.setBrush(owner->FHighlightColor);
                // The band is the picture's rectangle widened by the frame space, minus the
                // picture itself, so the picture is not painted over. With a frame space of 0
                // nothing is left to draw.
                QRegion band = QRegion(outer).subtracted(QRegion(inner));
                for (const QRect& part : band)
                    painter.drawRect(part);
            }
        }
        // Called after the block above has ended its painter, so a handler may open one of its own
        // on the item; Qt allows one painter at a time on a widget.
        if (owner->OnItemPaint)
            owner->OnItemPaint(tpsPostPaint, this);
    });
}

void TTrayItem::mousePressEvent(QMouseEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        TScrollTray* owner = tray();
        if (!owner)
            return;
        // Focus comes first, so that the selection is painted in the active colour. Selecting does
        // not scroll here, which keeps the item under the pointer until the button is released;
        // mouseReleaseEvent then brings it into view.
        owner->setFocus();
        if (pEvent->button() == Qt::LeftButton)
            owner->selectItem(owner->indexOf(this), false);
        if (owner->OnItemMouseDown)
            owner->OnItemMouseDown(this, pEvent->button(), pEvent->position().toPoint());
    });
}

void TTrayItem::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        TScrollTray* owner = tray();
        if (!owner)
            return;
        if (owner->OnItemMouseUp)
            owner->OnItemMouseUp(this, pEvent->button(), pEvent->position().toPoint());
        // Qt sends the release to the item that was pressed, wherever the pointer is by then.
        // Dragging off the item before letting go therefore makes no click.
        if (rect().contains(pEvent->position().toPoint()))
            owner->itemClicked(this, false);
        if (owner->FAutoScrollInView && owner->FSelection >= 0)
            owner->ensureWidgetVisible(owner->getItem(owner->FSelection), 0, 0);
    });
}

void TTrayItem::mouseDoubleClickEvent(QMouseEvent*)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        // Qt delivers the releases around a double click as usual, so handlers of OnItemClick run
        // for the same gesture as well.
        if (TScrollTray* owner = tray())
            owner->itemClicked(this, true);
    });
}

void TTrayItem::mouseMoveEvent(QMouseEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        TScrollTray* owner = tray();
        if (owner && owner->OnItemMouseMove)
            owner->OnItemMouseMove(this, pEvent->buttons() & Qt::LeftButton ? Qt::LeftButton : Qt::NoButton,
                                   pEvent->position().toPoint());
    });
}

void TTrayItem::enterEvent(QEnterEvent*)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        TScrollTray* owner = tray();
        if (!owner || !isEnabled())
            return;
        // The state is kept even when the handler returns false; that result just holds back the
        // repaint at this moment.
        FMouseIn = true;
        if (!owner->OnItemMouseEnter || owner->OnItemMouseEnter(this))
            update();
    });
}

void TTrayItem::leaveEvent(QEvent*)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        TScrollTray* owner = tray();
        // Cleared before any check, so that an item disabled while the mouse was over it does not
        // keep its hover frame.
        FMouseIn = false;
        if (!owner || !owner->OnItemMouseLeave || owner->OnItemMouseLeave(this))
            update();
    });
}

// ---- TScrollTray

TScrollTray::TScrollTray(QWidget* pOwner) : QScrollArea(pOwner), FCanvas(new QWidget)
{
    FCanvas->setObjectName(QStringLiteral("trayCanvas"));
    setWidget(FCanvas);
    // The canvas must not follow the viewport by itself, because layoutPass computes its size from
    // the items.
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    resize(300, 250);
    FHighlightColor = palette().color(QPalette::Highlight);
    setColor(colorFromRgb(palette().color(QPalette::Light).rgb()));
    setDirection(sdVert);
}

TScrollTray::~TScrollTray()
{
    // The items belong to the canvas, which QScrollArea deletes; the list only forgets them.
    FItemList.clear();
}

void TScrollTray::setColor(TColor pValue)
{
    FColor = pValue;
    QPalette colours = FCanvas->palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(colorToRgb(pValue)));
    FCanvas->setPalette(colours);
    FCanvas->setAutoFillBackground(true);
}

// Makes an item part of this tray: the tray's transparency, greying and caption position replace
// the item's own, and the canvas becomes its parent. pFull also applies the minimize mode;
// insertItem leaves that out because Assign has already done it.
void TScrollTray::adopt(TTrayItem* pItem, bool pFull)
{
    pItem->setTransparent(FTransparent);
    pItem->setGrayed(FGrayed);
    pItem->setCaptionPos(FCaptionPos);
    if (pItem->parentWidget() != FCanvas)
        pItem->setParent(FCanvas);
    if (pFull)
        pItem->minimizeBMP();
    // Needed because changing the parent hides a widget in Qt, and a child added to a canvas
    // already on screen does not appear by itself.
    pItem->show();
}

// Takes the item itself, which from then on belongs to the canvas, and returns its index. It is
// adopted before it is measured, since frame, gap and caption position come from the tray.
// updatePositions does nothing while FChanging is set, so the flag is cleared before the call.
int TScrollTray::add(TTrayItem* pTrayItem)
{
    FChanging = true;
    adopt(pTrayItem, true);
    FItemList.push_back(pTrayItem);
    pTrayItem->sizeToContent();
    FChanging = false;
    if (AutoUpdate())
        updatePositions(0, -1);
    return ItemCount() - 1;
}

int TScrollTray::addItem(const TTrayItem& pTrayItem)
{
    auto* item = new TTrayItem(this);
    item->Assign(pTrayItem);
    // Assign may have moved the copy to the source's parent; without this step it could look up
    // the wrong tray.
    item->setParent(FCanvas);
    return add(item);
}

void TScrollTray::insertItem(int pIndex, const TTrayItem& pTrayItem)
{
    // Out of range positions are pulled to the nearest end: with three items, -1 inserts at the
    // front and 9 appends.
    pIndex = std::clamp(pIndex, 0, ItemCount());
    FChanging = true;
    auto* item = new TTrayItem(this);
    item->Assign(pTrayItem);
    adopt(item, false);
    item->sizeToContent();
    FItemList.insert(FItemList.begin() + pIndex, item);
    FChanging = false;
    if (!FMultiSelect && FSelection >= pIndex) {
        const int shifted = FSelection + 1;
        // The selected item has moved up by one, for example from 2 to 3 after an insertion at 1.
        // Resetting the index first keeps selectItem from deselecting whatever item now stands at
        // the old place.
        FSelection = -1;
        selectItem(shifted, false);
    }
    if (AutoUpdate())
        updatePositions(0, -1);
}

void TScrollTray::deleteItem(int pIndex)
{
    if (pIndex < 0 || pIndex >= ItemCount())
        return;
    TTrayItem* item = FItemList[pIndex];
    // Taken out of the list before it is deleted, so the list does not hold a dangling pointer at
    // any point.
    FItemList.erase(FItemList.begin() + pIndex);
    delete item;
    if (!FMultiSelect) {
        FSelection = -1;
        if (!FItemList.empty())
            selectItem(std::min(pIndex, ItemCount() - 1), false);
    } else if (FSelection >= ItemCount()) {
        FSelection = -1;
    }
    if (AutoUpdate())
        updatePositions(0, -1);
}

void TScrollTray::moveItem(int pSIdx, int pTIdx)
{
    if (pSIdx < 0 || pSIdx >= ItemCount() || pTIdx < 0 || pTIdx >= ItemCount() || pSIdx == pTIdx)
        return;
    TTrayItem* item = FItemList[pSIdx];
    FItemList.erase(FItemList.begin() + pSIdx);
    // pTIdx is the index in the finished list. Moving 0 to 2 in A, B, C, D first leaves B, C, D
    // and then gives B, C, A, D.
    FItemList.insert(FItemList.begin() + pTIdx, item);
    if (AutoUpdate())
        updatePositions(0, -1);
}

void TScrollTray::clear()
{
    std::vector<TTrayItem*> items;
    // The list is emptied before the items are deleted, so code that runs during the deletion
    // finds no half destroyed items in it.
    items.swap(FItemList);
    for (TTrayItem* item : items)
        delete item;
    FSelection = -1;
    verticalScrollBar()->setValue(0);
    FCanvas->resize(viewport()->size());
}

TTrayItem* TScrollTray::getItem(int pIndex) const
{
    return pIndex >= 0 && pIndex < ItemCount() ? FItemList[pIndex] : nullptr;
}

// Overwrites the item in place, so pointers to it stay valid. Unlike deleteItem and moveItem,
// which ignore a bad index, this throws.
void TScrollTray::setItem(int pIndex, const TTrayItem& pItem)
{
    if (pIndex < 0 || pIndex >= ItemCount())
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(pIndex).toStdString());
    FItemList[pIndex]->Assign(pItem);
}

int TScrollTray::indexOf(const TTrayItem* pItem) const
{
    const auto it = std::find(FItemList.begin(), FItemList.end(), pItem);
    return it == FItemList.end() ? -1 : static_cast<int>(it - FItemList.begin());
}

// Takes canvas coordinates, so the scroll offset is already part of them. The far edges count as
// inside: an item at 10 with width 20 answers for 10 to 30, and where two items touch the earlier
// one wins.
TTrayItem* TScrollTray::getItemXY(int pX, int pY) const
{
    for (TTrayItem* item : FItemList) {
        const QRect r = item->geometry();
        if (pX >= r.left() && pX <= r.left() + r.width() && pY >= r.top() && pY <= r.top() + r.height())
            return item;
    }
    return nullptr;
}

// Finds the next caption starting with the character, ignoring case for ASCII letters. If the
// selected item matches, the search starts after it, so repeated key presses step through the
// matches. With captions A1, B, A2 and index 0 selected, "a" finds 2; from there the search wraps
// and finds 0.
int TScrollTray::searchNextItem(QChar pChr) const
{
    if (FItemList.empty())
        return -1;
    const auto lower = [](QChar c) { return c.unicode() < 128 ? c.toLower() : c; };
    const auto startsWith = [&](int i) {
        const QString& caption = FItemList[i]->Caption();
        return !caption.isEmpty() && lower(caption[0]) == lower(pChr);
    };
    int start = FSelection;
    if (start >= 0 && start < ItemCount() && startsWith(start))
        ++start;
    start = std::max(start, 0);
    for (int i = start; i < ItemCount(); ++i)
        if (startsWith(i))
            return i;
    // The wrapped part includes the starting index, so a sole match that is already selected is
    // found again instead of giving -1. The limit is needed because start can be one past the end.
    for (int i = 0; i <= std::min(start, ItemCount() - 1); ++i)
        if (startsWith(i))
            return i;
    return -1;
}

void TScrollTray::centreItem(int pIndex)
{
    if (TTrayItem* item = getItem(pIndex))
        item->move((viewport()->width() - item->width()) / 2, (viewport()->height() - item->height()) / 2);
}

void TScrollTray::updateAll(bool)
{
    for (int i = 0; i < ItemCount(); ++i) {
        TTrayItem* item = FItemList[i];
        if (!item->isVisibleTo(FCanvas))
            continue;
        // The settings have to reach the item before it is measured, and the items must all be
        // measured before they are placed. With multiple selection the flags on the items are the
        // selection, so they are left alone.
        item->setTransparent(FTransparent);
        item->setGrayed(FGrayed);
        item->setCaptionPos(FCaptionPos);
        if (!FMultiSelect)
            item->setSelected(i == FSelection);
        item->sizeToContent();
    }
    updatePositions(0, -1);
}

// Puts an item at its height within a row that starts at pY. For iaBottom, a row of 60 at 10 and
// an item of 40 give 30. iaCenter lines up the lower edges of the pictures: a picture of 32 beside
// one of 48 starts 16 lower.
void TScrollTray::placeInRow(TTrayItem* pItem, int pY, int pRowHeight, int pRowPictureHeight) const
{
    int top = pY;
    switch (FItemAlign) {
    case iaBottom:
        top = pY + pRowHeight - pItem->height();
        break;
    case iaTop:
        top = pY;
        break;
    case iaCenter:
        top = pY + pRowPictureHeight - pItem->Bitmap().height();
        break;
    }
    pItem->move(pItem->x(), top);
}

// Places the row again once its final measures are known, since the first placement knew just the
// items up to that point. pEnd is not included. Lining up pictures can push an item below the row,
// so the row height grows with it and the caller starts the next row from there.
void TScrollTray::finishRow(int pStart, int pEnd, int pY, int& pRowHeight, int pRowPictureHeight)
{
    for (int i = pStart; i < pEnd; ++i) {
        TTrayItem* item = FItemList[i];
        if (!item->isVisibleTo(FCanvas))
            continue;
        placeInRow(item, pY, pRowHeight, pRowPictureHeight);
        pRowHeight = std::max(pRowHeight, item->y() + item->height() - pY);
        FContentHeight = std::max(FContentHeight, item->y() + item->height());
    }
}

// Places the items once and sizes the canvas; the result tells whether another pass is needed.
// Items go left to right, each first placed with the row's measures so far, and finishRow corrects
// them when the row ends.
bool TScrollTray::layoutPass(int pFrom, int pTo, bool pFirst)
{
    FColCount = 1;
    FRowCount = 1;
    if (pFirst && !FItemList.empty())
        FItemList.front()->move(FItemList.front()->x(), viewport()->height() + 100);
    const int clientWidth = viewport()->width();
    const bool hadVerticalBar = verticalScrollBar()->isVisible();
    const int scrolled = verticalScrollBar()->value();
    verticalScrollBar()->setValue(0);

    int x = FColSpacing, y = FRowSpacing;
    int rowHeight = FMinRowHeight, rowWidth = 0, rowStart = pFrom, rowPicture = 0, rowItems = 0;
    FContentWidth = 0;
    FContentHeight = 0;
    const int last = pTo < 0 ? ItemCount() - 1 : std::min(pTo, ItemCount() - 1);
    for (int i = pFrom; i <= last; ++i) {
        TTrayItem* item = FItemList[i];
        if (!item->isVisibleTo(FCanvas)) {
            item->move(0, 0);
            continue;
        }
        rowWidth += FColSpacing + item->width();
        // rowWidth counts the spacing before each item. With spacing 10, items 90 wide and 250
        // available, the sums are 100, 200 and 300, so the third item opens a new row. An item
        // wider than the view still gets a row, because an empty row is not broken.
        if (rowWidth > clientWidth && FDirection == sdVert && rowItems > 0) {
            finishRow(rowStart, i, y, rowHeight, rowPicture);
            FColCount = std::max(FColCount, rowItems);
            ++FRowCount;
            x = FColSpacing;
            // Uses the height as finishRow left it, so this must come after that call and before
            // rowHeight is reset for the new row.
            y += FRowSpacing + rowHeight;
            rowWidth = FColSpacing + item->width();
            rowHeight = std::max(FMinRowHeight, item->height());
            rowStart = i;
            rowPicture = 0;
            rowItems = 0;
        }
        item->move(x, item->y());
        placeInRow(item, y, rowHeight, rowPicture);
        FContentWidth = std::max(FContentWidth, x + item->width());
        rowHeight = std::max(rowHeight, item->height());
        rowPicture = std::max(rowPicture, item->Bitmap().height());
        x += item->width() + FColSpacing;
        ++rowItems;
    }
    finishRow(rowStart, last + 1, y, rowHeight, rowPicture);
    FColCount = std::max(FColCount, rowItems);

    // The canvas covers the client area at least, so the tray's colour fills it.
    FCanvas->resize(std::max(FContentWidth + FColSpacing, viewport()->width()),
                    std::max(FContentHeight + FRowSpacing, viewport()->height()));
    // Put back after the canvas has its new size, because a scroll bar limits its value to the
    // range it has at that moment.
    verticalScrollBar()->setValue(scrolled);
    // A scroll bar that appeared or vanished has changed the width available, so the row breaks
    // may no longer be right. Content wider than the view or beyond the scroll range also asks for
    // another pass.
    return viewport()->width() < FContentWidth || verticalScrollBar()->isVisible() != hadVerticalBar ||
           verticalScrollBar()->maximum() + viewport()->height() < FContentHeight;
}

void TScrollTray::updatePositions(int pFrom, int pTo)
{
    if (FItemList.empty() || FChanging)
        return;
    beginAutoUpdate();
    // The passes are limited because a scroll bar can flip: showing it narrows the rows and hiding
    // it widens them, which might otherwise go on without end.
    for (int pass = 0; pass < 6; ++pass)
        if (!layoutPass(std::max(pFrom, 0), pTo, pass == 0))
            break;
    endAutoUpdate();
    ItemRepaint();
}

void TScrollTray::ItemRepaint()
{
    for (TTrayItem* item : FItemList)
        item->update();
}

void TScrollTray::beginUpdate()
{
    ++FUpdate;
}

void TScrollTray::endUpdate()
{
    // Repaints when the outermost of nested updates ends. A surplus call finds the counter at 0
    // and does nothing.
    if (FUpdate > 0 && --FUpdate == 0)
        ItemRepaint();
}

void TScrollTray::beginAutoUpdate()
{
    ++FAutoUpdate;
}

void TScrollTray::endAutoUpdate()
{
    if (FAutoUpdate > 0)
        --FAutoUpdate;
}

// Cancels the pending beginAutoUpdate calls, however many there are; their endAutoUpdate calls
// then find 0 and do nothing.
void TScrollTray::setAutoUpdate(bool)
{
    FAutoUpdate = 0;
}

void TScrollTray::selectItem(int pIndex, bool pScrollInView)
{
    if (!FMultiSelect && FSelection >= 0 && FSelection < ItemCount())
        FItemList[FSelection]->setSelected(false);
    if (pIndex >= 0 && pIndex < ItemCount()) {
        if (OnSelectionChange) {
            int proposed = pIndex;
            // The handler may put another index in place of the proposed one; an index out of
            // range is ignored and the original stays. FSelection still holds the old selection
            // during this call.
            OnSelectionChange(this, proposed);
            if (proposed >= 0 && proposed < ItemCount())
                pIndex = proposed;
        }
        TTrayItem* item = FItemList[pIndex];
        // With multiple selection a call toggles the item, and FSelection is then merely the item
        // touched last. An index out of range clears FSelection.
        item->setSelected(FMultiSelect ? !item->Selected() : true);
        if (pScrollInView && FAutoScrollInView)
            ensureWidgetVisible(item, 0, 0);
        FSelection = pIndex;
    } else {
        FSelection = -1;
    }
}

void TScrollTray::setSelected(TTrayItem* pItem)
{
    const int index = indexOf(pItem);
    if (index >= 0)
        selectItem(index, true);
}

void TScrollTray::setMultiSelect(bool pValue)
{
    if (FMultiSelect == pValue)
        return;
    FMultiSelect = pValue;
    if (pValue) {
        const int previous = FSelection;
        // The flags are cleared first because selectItem toggles from here on: the previously
        // selected item would otherwise be switched off instead of staying selected.
        for (TTrayItem* item : FItemList)
            item->setSelected(false);
        FSelection = -1;
        selectItem(previous, false);
    }
}

void TScrollTray::setDirection(TScrlDirection pValue)
{
    FDirection = pValue;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // The bar across the layout direction is switched off; only a vertical tray breaks rows, so a
    // horizontal one keeps its items in one row.
    setHorizontalScrollBarPolicy(pValue == sdHorz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(pValue == sdVert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (AutoUpdate())
        updatePositions(0, -1);
}

#define TRAY_LAYOUT_SETTER(Name, Field, Type, Relayout)                                                              \
    void TScrollTray::set##Name(Type pValue)                                                                         \
    {                                                                                                                \
        Field = pValue;                                                                                              \
        if (AutoUpdate())                                                                                            \
            Relayout;                                                                                                \
    }

// Values that enter an item's measured size, such as the frame space or the column limits, need
// updateAll, which measures the items again. Those that just shift items get by with
// updatePositions.
TRAY_LAYOUT_SETTER(ItemAlign, FItemAlign, TItemAlign, updatePositions(0, -1))
TRAY_LAYOUT_SETTER(CaptionPos, FCaptionPos, TCaptionPos, updateAll())
TRAY_LAYOUT_SETTER(FrameSpace, FFrameSpace, int, updateAll())
TRAY_LAYOUT_SETTER(CaptionOfs, FCaptionOfs, int, updateAll())
TRAY_LAYOUT_SETTER(MinRowHeight, FMinRowHeight, int, updatePositions(0, -1))
TRAY_LAYOUT_SETTER(MinColWidth, FMinColWidth, int, updateAll())
TRAY_LAYOUT_SETTER(MaxColWidth, FMaxColWidth, int, updateAll())
TRAY_LAYOUT_SETTER(ColSpacing, FColSpacing, int, updatePositions(0, -1))
TRAY_LAYOUT_SETTER(RowSpacing, FRowSpacing, int, updatePositions(0, -1))
TRAY_LAYOUT_SETTER(HighlightFrame, FHighlightFrame, bool, updatePositions(0, -1))

#undef TRAY_LAYOUT_SETTER

void TScrollTray::setHighlightColor(const QColor& pValue)
{
    FHighlightColor = pValue;
    ItemRepaint();
}

void TScrollTray::setShowItems(bool pValue)
{
    FShowItems = pValue;
    ItemRepaint();
}

void TScrollTray::keyPressEvent(QKeyEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!FKeyPreview) {
            QScrollArea::keyPressEvent(pEvent);
            return;
        }
        // The column count of the last layout, taken from its fullest row, serves as the step for
        // up and down: with three columns, Down goes from 1 to 4 if there is such an item. With
        // nothing selected the index is -1, so Right selects the first item.
        const int c = FColCount;
        const int s = FSelection;
        const int count = ItemCount();
        switch (pEvent->key()) {
        case Qt::Key_PageDown:
        case Qt::Key_Down:
            if (s + c < count)
                selectItem(s + c, true);
            return;
        case Qt::Key_PageUp:
        case Qt::Key_Up:
            if (s - c >= 0)
                selectItem(s - c, true);
            return;
        case Qt::Key_Left:
            if (s >= 1)
                selectItem(s - 1, true);
            return;
        case Qt::Key_Right:
            if (s + 1 < count)
                selectItem(s + 1, true);
            return;
        case Qt::Key_Home:
            if (s != 0 && count > 0)
                selectItem(0, true);
            return;
        case Qt::Key_End:
            if (count > 0 && s != count - 1)
                selectItem(count - 1, true);
            return;
        default:
            break;
        }
        const QString text = pEvent->text();
        // A single printable character jumps to a matching caption. It counts as handled even
        // without a match, while other keys go on to the scroll area.
        if (text.size() == 1 && text[0].isPrint()) {
            const int found = searchNextItem(text[0]);
            if (found != -1)
                selectItem(found, true);
            return;
        }
        QScrollArea::keyPressEvent(pEvent);
    });
}

void TScrollTray::resizeEvent(QResizeEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        // The base class goes first so that the scroll area has adapted to the new size before the
        // layout measures its viewport.
        QScrollArea::resizeEvent(pEvent);
        if (AutoUpdate())
            updatePositions(0, -1);
    });
}

void TScrollTray::repaintSelected()
{
    if (TTrayItem* item = getItem(FSelection))
        item->update();
}

void TScrollTray::focusInEvent(QFocusEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        QScrollArea::focusInEvent(pEvent);
        repaintSelected();
    });
}

void TScrollTray::focusOutEvent(QFocusEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        QScrollArea::focusOutEvent(pEvent);
        repaintSelected();
    });
}

void TScrollTray::itemClicked(TTrayItem* pItem, bool pDouble)
{
    // Handled later, like the posted message it stands for; the item may be gone by then.
    QPointer<TTrayItem> item(pItem);
    // The tray is the context object, so Qt drops the call if the tray is destroyed before it
    // runs.
    QMetaObject::invokeMethod(
        this,
        [this, item, pDouble] {
            // The index is looked up when the call runs, since items may have been moved or
            // deleted in between. A deleted item gives a null pointer and so -1.
            const int index = item ? indexOf(item) : -1;
            if (index < 0)
                return;
            if (!pDouble) {
                if (OnItemClick)
                    OnItemClick(item, index);
                return;
            }
            // Skipped for multiple selection, where selectItem would toggle the item once more.
            if (!FMultiSelect)
                selectItem(index, false);
            if (OnItemDblClick)
                OnItemDblClick(item, index);
        },
        Qt::QueuedConnection);
}

// ---- the item file

namespace {

// Packs an item into named values that applyRecord reads back under the same names, so a name has
// to be changed in both. An item without a picture gets no Bitmap entry.
TTrayItemRecord recordOf(const TTrayItem& pItem)
{
    TTrayItemRecord record;
    record.insert(QStringLiteral("Caption"), pItem.Caption());
    record.insert(QStringLiteral("CaptionPos"), static_cast<int>(pItem.CaptionPos()));
    if (!pItem.Bitmap().isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pItem.Bitmap().save(&buffer, "PNG");
        record.insert(QStringLiteral("Bitmap"), png);
    }
    record.insert(QStringLiteral("Transparent"), pItem.Transparent());
    record.insert(QStringLiteral("Grayed"), pItem.Grayed());
    record.insert(QStringLiteral("Selected"), pItem.Selected());
    // Stores the item's own hidden state, so saving while the tray is not on screen does not mark
    // its items as hidden.
    record.insert(QStringLiteral("Visible"), !pItem.isHidden());
    record.insert(QStringLiteral("GroupIndex"), pItem.GroupIndex());
    record.insert(QStringLiteral("Value"), pItem.Value());
    record.insert(QStringLiteral("Hint"), pItem.toolTip());
    record.insert(QStringLiteral("Left"), pItem.x());
    record.insert(QStringLiteral("Top"), pItem.y());
    record.insert(QStringLiteral("Width"), pItem.width());
    record.insert(QStringLiteral("Height"), pItem.height());
    const bool ownFont = pItem.testAttribute(Qt::WA_SetFont);
    record.insert(QStringLiteral("ParentFont"), !ownFont);
    if (ownFont) {
        record.insert(QStringLiteral("FontName"), pItem.font().family());
        // For a font set in pixels Qt reports -1 here; applyRecord skips such a value and keeps
        // the size it has.
        record.insert(QStringLiteral("FontSize"), pItem.font().pointSize());
        record.insert(QStringLiteral("FontBold"), pItem.font().bold());
        record.insert(QStringLiteral("FontItalic"), pItem.font().italic());
    }
    return record;
}

// Entries that are absent fall back to defaults: empty text, 0 or false, but visible, the parent's
// font and a size of 5 by 5. The item must already sit on the tray, because setBitmap applies the
// tray's minimize mode.
void applyRecord(TTrayItem& pItem, const TTrayItemRecord& pRecord)
{
    pItem.setCaption(pRecord.value(QStringLiteral("Caption")).toString());
    const int position = pRecord.value(QStringLiteral("CaptionPos")).toInt();
    // The number comes from a file, so it is checked before the cast; an unknown position becomes
    // cpBottom.
    pItem.setCaptionPos(position >= cpBottom && position <= cpBottomLeft ? static_cast<TCaptionPos>(position)
                                                                         : cpBottom);
    QImage picture;
    const QByteArray png = pRecord.value(QStringLiteral("Bitmap")).toByteArray();
    // Data that cannot be decoded leaves the picture null, and the item loads without one.
    if (!png.isEmpty())
        picture.loadFromData(png, "PNG");
    pItem.setBitmap(picture);
    pItem.setTransparent(pRecord.value(QStringLiteral("Transparent")).toBool());
    pItem.setGrayed(pRecord.value(QStringLiteral("Grayed")).toBool());
    pItem.setSelected(pRecord.value(QStringLiteral("Selected")).toBool());
    pItem.setVisible(pRecord.value(QStringLiteral("Visible"), true).toBool());
    pItem.setGroupIndex(pRecord.value(QStringLiteral("GroupIndex")).toInt());
    pItem.setValue(pRecord.value(QStringLiteral("Value")).toString());
    pItem.setToolTip(pRecord.value(QStringLiteral("Hint")).toString());
    pItem.resize(std::max(0, pRecord.value(QStringLiteral("Width"), 5).toInt()),
                 std::max(0, pRecord.value(QStringLiteral("Height"), 5).toInt()));
    if (!pRecord.value(QStringLiteral("ParentFont"), true).toBool()) {
        QFont font = pItem.font();
        font.setFamily(pRecord.value(QStringLiteral("FontName")).toString());
        const int size = pRecord.value(QStringLiteral("FontSize")).toInt();
        if (size > 0 && size < 1000)
            font.setPointSize(size);
        font.setBold(pRecord.value(QStringLiteral("FontBold")).toBool());
        font.setItalic(pRecord.value(QStringLiteral("FontItalic")).toBool());
        pItem.setFont(font);
    }
    // The stored Left and Top are not used, as updatePositions works out the places.
    pItem.move(0, 0);
}

} // namespace

// Replaces the tray's items and settings with those of the file. A failure is logged and returns
// false with the tray unchanged. The items are not laid out here; loadItemFile does that once at
// the end.
bool TScrollTray::loadFromFile(const QString& pFile)
{
    QFile file(pFile);
    QString error;
    TTrayFileContent content;
    if (!file.open(QIODevice::ReadOnly))
        error = file.errorString();
    else if (!readTrayFile(file.readAll(), content, error) && error.isEmpty())
        error = QStringLiteral("unreadable");
    if (!error.isEmpty()) {
        appLog(QStringLiteral("Picture tray file %1 not loaded: %2").arg(pFile, error), omtWarning,
               QStringLiteral("ScrlTray"));
        return false;
    }
    // The whole file has been read: only now does the tray change.
    clear();
    FChanging = true;
    for (const TTrayItemRecord& record : content.Items) {
        auto* item = new TTrayItem(this);
        applyRecord(*item, record);
        adopt(item, true);
        FItemList.push_back(item);
    }
    FChanging = false;
    // The fields are set directly, not through the setters, which could lay out the tray for each
    // one. A setting that is absent or outside its enumeration leaves the tray's value as it is.
    if (content.ItemAlign && *content.ItemAlign <= iaCenter)
        FItemAlign = static_cast<TItemAlign>(*content.ItemAlign);
    if (content.CaptionPos && *content.CaptionPos <= cpBottomLeft)
        FCaptionPos = static_cast<TCaptionPos>(*content.CaptionPos);
    if (content.FrameSpace)
        FFrameSpace = *content.FrameSpace;
    if (content.MinRowHeight)
        FMinRowHeight = *content.MinRowHeight;
    if (content.MinColWidth)
        FMinColWidth = *content.MinColWidth;
    if (content.ColSpacing)
        FColSpacing = *content.ColSpacing;
    if (content.RowSpacing)
        FRowSpacing = *content.RowSpacing;
    setColor(content.Color ? *content.Color : kWhite);
    // Remembered so that saveItemFile writes the file in the same form.
    FCompressed = content.Compressed;
    // With single selection the last item marked in the file becomes the selection; updateAll then
    // clears the flag on the others. With multiple selection the marks on the items are enough.
    for (int i = 0; i < ItemCount(); ++i)
        if (FItemList[i]->Selected() && !FMultiSelect)
            FSelection = i;
    return true;
}

bool TScrollTray::loadItemFile(const QString& pFile)
{
    // Holds painting back while the items are replaced. It is lowered again before updateAll,
    // whose repaint would otherwise find painting still blocked.
    beginAutoUpdate();
    const bool loaded = loadFromFile(pFile);
    endAutoUpdate();
    if (loaded) {
        verticalScrollBar()->setValue(0);
        updateAll();
    }
    return loaded;
}

void TScrollTray::saveItemFile(const QString& pFile)
{
    TTrayFileContent content;
    for (const TTrayItem* item : FItemList)
        content.Items.append(recordOf(*item));
    content.ItemAlign = static_cast<std::uint8_t>(FItemAlign);
    content.CaptionPos = static_cast<std::uint8_t>(FCaptionPos);
    content.FrameSpace = FFrameSpace;
    content.MinRowHeight = FMinRowHeight;
    content.MinColWidth = FMinColWidth;
    content.ColSpacing = FColSpacing;
    content.RowSpacing = FRowSpacing;
    content.Color = FColor;
    const QByteArray bytes = writeTrayFile(content, FCompressed);
    QString why;
    // Unlike loading, which logs and returns false, a failed save throws, so the caller has to be
    // ready for it. The whole content is built in memory before the file is touched.
    if (!platform::sys::saveFileContents(pFile, bytes, why))
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2").arg(pFile, why).toStdString());
}
