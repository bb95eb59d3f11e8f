#pragma once
// qzvGrpBxFmt: puts exactly one blank before and after the caption of every group box of a form, so that the
// caption does not touch the box's frame line in any style. Applying it twice changes nothing. Used by the
// plug-in's dialogs after they are built. UI unit: Qt Widgets only.

class QGroupBox;
class QObject;

// Every group box among the objects owned by pComponent, in order, then the objects each of them owns.
void formatGroupBoxes(QObject* pComponent);
// A caption that is not empty becomes " " + the trimmed caption + " ".
void formatGroupBoxCaption(QGroupBox* pControl);
