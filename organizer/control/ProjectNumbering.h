#pragma once
// ProjectNumbering: the four registry values from which the controller makes the numbers of new projects, as the
// "Auto project number" dialog reads and writes them ("setup"/"AutoPrjNum", "NIFormat", "NICounter",
// "NIIncrement"). The dialog's format default is "PRJ#"; the controller's own reading keeps an empty default.
// Used by the project-number dialog; depends on the registry settings store; no widgets.

#include <QString>

class TAppRegistry;

struct TProjectNumbering {
    bool AutoPrjNum = true;
    QString NIFormat = QStringLiteral("PRJ#"); // every "#" stands for the counter
    int NICounter = 0;
    int NIIncrement = 1;
};

namespace projectnumbering {

// The stored values, the defaults above for those not stored.
TProjectNumbering read(TAppRegistry& pReg);
// All four, in the order Boolean, text, counter, increment.
void write(TAppRegistry& pReg, const TProjectNumbering& pValues);

} // namespace projectnumbering
