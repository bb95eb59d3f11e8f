#pragma once
// ScrlTray: a scrolling tray of pictures with captions. TScrollTray lays its TTrayItem children out in rows
// (wrapping at the client width, or one row), keeps a single or multiple selection, moves it by keyboard and finds
// an item by the first letter of its caption, paints hover and selection, passes the items' mouse events on as
// tray events, and saves and loads its items in its own file (ScrlTrayFile). Events are assignable callbacks.
// A layout pass cannot be stopped by Escape: there are no system-wide hot keys here.

#include "foundation/TColor.h"

#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <vector>

enum TItemAlign { iaBottom, iaTop, iaCenter };
enum TCaptionPos { cpBottom, cpTop, cpRightTop, cpRightBottom, cpBottomLeft };
enum TScrlDirection { sdHorz, sdVert };
enum TTrayMinimizeMode { tmmNone, tmmZero, tmmAll };
enum TTrayPaintStage { tpsPrePaint, tpsPostPaint };

class TScrollTray;
class TTrayItem;

using TOnItemClick = std::function<void(TTrayItem* pItem, int pIndex)>;
using TOnSelectionChange = std::function<void(TScrollTray* pSender, int& pNewSelection)>;
using TOnItemEvent = std::function<bool(TTrayItem* pItem)>;
using TOnTrayItemPaint = std::function<void(TTrayPaintStage pStage, TTrayItem* pItem)>;
using TOnItemMouse = std::function<void(TTrayItem* pItem, Qt::MouseButton pButton, QPoint pPos)>;

class TTrayItem : public QWidget {
    Q_OBJECT
public:
    // With a tray as owner the item is placed in that tray.
    explicit TTrayItem(TScrollTray* pOwner = nullptr);
    static TTrayItem* createSize(TScrollTray* pOwner, int pWidth, int pHeight);

    QString Caption() const { return FCaption; }
    void setCaption(const QString& pCaption);
    TCaptionPos CaptionPos() const { return FCaptionPos; }
    void setCaptionPos(TCaptionPos pPos);
    const QImage& Bitmap() const { return FBitmap; }
    void setBitmap(const QImage& pBitmap);
    bool Transparent() const { return FTransparent; }
    void setTransparent(bool pValue);
    bool Grayed() const { return FGrayed; }
    void setGrayed(bool pValue);
    bool Selected() const { return FSelected; }
    void setSelected(bool pValue);
    bool MouseIn() const { return FMouseIn; }
    int GroupIndex() const { return FGroupIndex; }
    void setGroupIndex(int pValue) { FGroupIndex = pValue; }
    void* Data() const { return FData; }
    void setData(void* pData) { FData = pData; }
    QString Value() const { return FValue; }
    void setValue(const QString& pValue) { FValue = pValue; }

    // Copies picture, font, caption, caption position, cursor, geometry, hint, transparency, grey state,
    // visibility, parent and value; Data refers to the same object afterwards.
    void Assign(const TTrayItem& pSource);
    // Applies the tray's minimize mode to the picture.
    void minimizeBMP();

    int getMinTextWidth() const;
    int getMinWidth() const;
    int getMinHeight(int& pWidth) const;
    // Sizes the item from its measures (in a tray: with the frame space around).
    void sizeToContent();

    TScrollTray* tray() const;
    // The grey form of a picture: red, green and blue weighted 30, 59 and 11.
    static QImage grayed(const QImage& pPicture);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;

private:
    int captionGap() const;
    int frameSpace() const;
    bool rightCaption() const { return FCaptionPos == cpRightTop || FCaptionPos == cpRightBottom; }
    int captionHeight(int pWidth) const;

    QString FCaption;
    TCaptionPos FCaptionPos = cpBottom;
    QImage FBitmap;
    bool FTransparent = false;
    bool FMouseIn = false;
    bool FGrayed = false;
    bool FSelected = false;
    int FGroupIndex = 0;
    void* FData = nullptr;
    QString FValue;
};

class TScrollTray : public QScrollArea {
    Q_OBJECT
public:
    explicit TScrollTray(QWidget* pOwner = nullptr);
    ~TScrollTray() override;

    // add takes the item itself; addItem and insertItem add a new item that copies the given one.
    int add(TTrayItem* pTrayItem);
    int addItem(const TTrayItem& pTrayItem);
    void insertItem(int pIndex, const TTrayItem& pTrayItem);
    void deleteItem(int pIndex);
    void moveItem(int pSIdx, int pTIdx);
    void clear();
    TTrayItem* getItem(int pIndex) const;
    // Copies pItem into the item at pIndex; throws "List index out of bounds (%d)".
    void setItem(int pIndex, const TTrayItem& pItem);
    int indexOf(const TTrayItem* pItem) const;
    // The first item whose rectangle, edges included, contains the point (content coordinates).
    TTrayItem* getItemXY(int pX, int pY) const;
    int searchNextItem(QChar pChr) const;
    void centreItem(int pIndex);
    void updateAll(bool pOnlyVisible = true);
    void updatePositions(int pFrom, int pTo);
    void ItemRepaint();
    void beginUpdate();
    void endUpdate();
    void beginAutoUpdate();
    void endAutoUpdate();

    // Reads the file; the tray changes only when the whole file read (false and a log line otherwise).
    bool loadFromFile(const QString& pFile);
    bool loadItemFile(const QString& pFile);
    // Throws when the file cannot be written; an existing file then stays as it was.
    void saveItemFile(const QString& pFile);

    int ItemCount() const { return static_cast<int>(FItemList.size()); }
    int Selection() const { return FSelection; }
    void setSelection(int pIndex) { selectItem(pIndex, true); }
    TTrayItem* Selected() const { return getItem(FSelection); }
    void setSelected(TTrayItem* pItem);
    int RowCount() const { return FRowCount; }
    int ColCount() const { return FColCount; }
    bool Compressed() const { return FCompressed; }
    void setCompressed(bool pValue) { FCompressed = pValue; }
    bool Updateing() const { return FUpdate > 0; }
    bool AutoUpdate() const { return FAutoUpdate == 0; }
    void setAutoUpdate(bool);

    bool MultiSelect() const { return FMultiSelect; }
    void setMultiSelect(bool pValue);
    TScrlDirection Direction() const { return FDirection; }
    void setDirection(TScrlDirection pValue);
    TItemAlign ItemAlign() const { return FItemAlign; }
    void setItemAlign(TItemAlign pValue);
    TCaptionPos CaptionPos() const { return FCaptionPos; }
    void setCaptionPos(TCaptionPos pValue);
    int FrameSpace() const { return FFrameSpace; }
    void setFrameSpace(int pValue);
    int CaptionOfs() const { return FCaptionOfs; }
    void setCaptionOfs(int pValue);
    int MinRowHeight() const { return FMinRowHeight; }
    void setMinRowHeight(int pValue);
    int MinColWidth() const { return FMinColWidth; }
    void setMinColWidth(int pValue);
    int MaxColWidth() const { return FMaxColWidth; }
    void setMaxColWidth(int pValue);
    int ColSpacing() const { return FColSpacing; }
    void setColSpacing(int pValue);
    int RowSpacing() const { return FRowSpacing; }
    void setRowSpacing(int pValue);
    bool HighlightFrame() const { return FHighlightFrame; }
    void setHighlightFrame(bool pValue);
    QColor HighlightColor() const { return FHighlightColor; }
    void setHighlightColor(const QColor& pValue);
    bool ShowItems() const { return FShowItems; }
    void setShowItems(bool pValue);
    bool Transparent() const { return FTransparent; }
    void setTransparent(bool pValue) { FTransparent = pValue; }
    bool Grayed() const { return FGrayed; }
    void setGrayed(bool pValue) { FGrayed = pValue; }
    TTrayMinimizeMode MinimizeMode() const { return FMinimizeMode; }
    void setMinimizeMode(TTrayMinimizeMode pValue) { FMinimizeMode = pValue; }
    bool AutoScrollInView() const { return FAutoScrollInView; }
    void setAutoScrollInView(bool pValue) { FAutoScrollInView = pValue; }
    bool KeyPreview() const { return FKeyPreview; }
    void setKeyPreview(bool pValue) { FKeyPreview = pValue; }
    // The tray's colour, the class library's colour value.
    TColor Color() const { return FColor; }
    void setColor(TColor pValue);

    TOnItemClick OnItemClick;
    TOnItemClick OnItemDblClick;
    TOnItemEvent OnItemGetBMP;
    TOnTrayItemPaint OnItemPaint;
    TOnItemMouse OnItemMouseDown;
    TOnItemMouse OnItemMouseMove;
    TOnItemMouse OnItemMouseUp;
    TOnItemEvent OnItemMouseEnter;
    TOnItemEvent OnItemMouseLeave;
    TOnSelectionChange OnSelectionChange;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    friend class TTrayItem;

    void selectItem(int pIndex, bool pScrollInView);
    void adopt(TTrayItem* pItem, bool pFull);
    bool layoutPass(int pFrom, int pTo, bool pFirst);
    void placeInRow(TTrayItem* pItem, int pY, int pRowHeight, int pRowPictureHeight) const;
    void finishRow(int pStart, int pEnd, int pY, int& pRowHeight, int pRowPictureHeight);
    void itemClicked(TTrayItem* pItem, bool pDouble);
    void repaintSelected();

    QWidget* FCanvas;
    std::vector<TTrayItem*> FItemList;
    int FSelection = -1;
    bool FMultiSelect = false;
    TScrlDirection FDirection = sdVert;
    TItemAlign FItemAlign = iaBottom;
    TCaptionPos FCaptionPos = cpBottom;
    int FFrameSpace = 10;
    int FCaptionOfs = 10;
    int FMinRowHeight = 80;
    int FMinColWidth = 80;
    int FMaxColWidth = 0;
    int FColSpacing = 5;
    int FRowSpacing = 5;
    bool FHighlightFrame = false;
    QColor FHighlightColor;
    bool FShowItems = true;
    bool FTransparent = false;
    bool FGrayed = false;
    TTrayMinimizeMode FMinimizeMode = tmmNone;
    bool FAutoScrollInView = false;
    bool FKeyPreview = true;
    bool FCompressed = false;
    int FColCount = 1;
    int FRowCount = 1;
    int FUpdate = 0;
    int FAutoUpdate = 0;
    bool FChanging = false;
    TColor FColor;
    int FContentWidth = 0;
    int FContentHeight = 0;
};
