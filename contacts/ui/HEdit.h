#pragma once
// HEdit: THEdit, the contact manager's single-line edit that can restrict typing to integers or decimal numbers,
// keeps the last accepted number as Value within bounds, and accepts its input on Enter or when it loses the
// focus, announcing the result through OnAcceptValue and OnInvalidValue. In its unit modes it reads lengths
// written with a unit of measure (cUnits) and shows them in a fixed unit. The main window's quick search is one in
// the plain text mode.
//
// Cut, paste, clear and every setting of the text go through this class's members (the shortcuts, the context
// menu, drops and the middle-button paste are routed through them), so EditorEnabled and ReadOnly hold for all of
// them; after the text is set, a text that reads as a number becomes Value. The handlers run inside the control's
// key and focus events and must not throw.
// User-interface unit: Qt Widgets.

#include "contacts/runtime/cUnits.h"

#include <QColor>
#include <QLineEdit>

#include <functional>

namespace rvln {

class THEdit : public QLineEdit {
    Q_OBJECT

public:
    enum TEditMode { emNormal, emInteger, emFloat, emIntUnit, emFloatUnit };
    // Called with the control; "when assigned" is whether the function is set.
    using TNotifyEvent = std::function<void(THEdit* Sender)>;

    explicit THEdit(QWidget* AOwner = nullptr);

    TEditMode EditMode() const { return FEditMode; }
    // A change to a mode other than emNormal shows Value anew in that mode; a change sets DestLen luNONE to luM.
    void setEditMode(TEditMode pMode);

    // The number the text reads as, stored first; the last good number when the text does not read.
    double Value();
    // Integer modes: clamped (when CheckBounds), rounded half to even and shown as an integer; decimal modes:
    // clamped and shown with Precision decimals; emNormal: the text stays. Then Value is the (clamped) number. A
    // number that cannot be shown (an integer outside the 32-bit range, or not finite) calls OnInvalidValue when
    // assigned, otherwise clears the text and shows the previous Value again; Value keeps its previous number.
    virtual void SetValue(double pValue);
    // The key filter, applied to every typed character but Enter.
    virtual bool IsValidChar(QChar pKey);

    double MinValue() const { return FMinValue; }
    void setMinValue(double pValue) { FMinValue = pValue; }
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double pValue) { FMaxValue = pValue; }
    bool CheckBounds() const { return FCheckBounds; }
    void setCheckBounds(bool pOn) { FCheckBounds = pOn; }
    quint8 Precision() const { return FPrecision; }
    // A change in emFloat shows Value anew.
    void setPrecision(quint8 pDigits);
    TLengthUnit DestLen() const { return FDestLen; }
    void setDestLen(TLengthUnit pUnit) { FDestLen = pUnit; }
    bool AcceptOnExit() const { return FAcceptOnExit; }
    void setAcceptOnExit(bool pOn) { FAcceptOnExit = pOn; }
    bool EditorEnabled() const { return FEditorEnabled; }
    void setEditorEnabled(bool pOn) { FEditorEnabled = pOn; }
    bool AutoSelect() const { return FAutoSelect; }
    void setAutoSelect(bool pOn) { FAutoSelect = pOn; }
    // Without the 3-D look a one-pixel frame in FrameColor is drawn around the control.
    bool Ctl3D() const { return FCtl3D; }
    void setCtl3D(bool pOn);
    QColor FrameColor() const { return FFrameColor; }
    void setFrameColor(const QColor& pColor);
    // Kept for the callers that set it: the keyboard cues it would refresh on key presses do not exist here.
    bool UpdateUI() const { return FUpdateUI; }
    void setUpdateUI(bool pOn) { FUpdateUI = pOn; }

    TNotifyEvent OnAcceptValue;
    TNotifyEvent OnInvalidValue;

    // Accepts the input (only while the control has the focus): an unreadable or out-of-bounds text calls
    // OnInvalidValue; when the handler made the text good, that ends it; otherwise the last good Value is shown
    // again. Then OnAcceptValue. AcceptOnExit is off meanwhile.
    void acceptValue();
    // readText within the bounds: below MinValue gives MinValue and false, above MaxValue MaxValue and false
    // (when CheckBounds); unreadable text false.
    bool checkValue(double& pNumber);
    // The number of the text. emFloatUnit: a length in any unit, converted into DestLen, and the text replaced by
    // it with DestLen's name when it read (never with DestLen luNONE); other modes: the tolerant number reader.
    bool readText(double& pNumber);

    // The text members; each does nothing unless EditorEnabled is on and the control is not read-only.
    void SetText(const QString& pText);
    void setText(const QString& pText) { SetText(pText); }
    void CutToClipboard();
    void PasteFromClipboard();
    void ClearSelection(); // the context menu's Delete
    void Clear();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    bool editable() const { return FEditorEnabled && !isReadOnly(); }
    // Sets the text when editable, without reading it.
    void replaceText(const QString& pText);
    // After the text changed: a readable number becomes Value.
    void textWasSet();
    // Shows pValue in the current mode; false when it cannot be shown.
    bool showNumber(double pValue);

    TEditMode FEditMode = emNormal;
    double FValue = 0;
    double FMinValue = 0;
    double FMaxValue = 100;
    bool FCheckBounds = true;
    quint8 FPrecision = 3;
    TLengthUnit FDestLen = luNONE;
    bool FAcceptOnExit = true;
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
    bool FCtl3D = true;
    QColor FFrameColor;
    bool FUpdateUI = true;
    // Set when the control gets the focus, cleared once the loss of the focus has been handled.
    bool FFocused = false;
};

} // namespace rvln
