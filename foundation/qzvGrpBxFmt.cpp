/*
 * Walks an object tree depth first and pads each group box title that is not empty.
 */
#include "foundation/qzvGrpBxFmt.h"

#include <QGroupBox>

void formatGroupBoxes(QObject* pComponent)
{
    if (!pComponent)
        return;
    const QObjectList children = pComponent->children();
    for (QObject* child : children) {
        if (auto* box = qobject_cast<QGroupBox*>(child))
            formatGroupBoxCaption(box);
        formatGroupBoxes(child);
    }
}

void formatGroupBoxCaption(QGroupBox* pControl)
{
    // A title of blanks alone passes this test and becomes two blanks.
    if (!pControl || pControl->title().isEmpty())
        return;
    pControl->setTitle(u' ' + pControl->title().trimmed() + u' ');
}
