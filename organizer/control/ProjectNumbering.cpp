/*
 * Copies the four project-numbering values between the registry store and a plain record. Nothing
 * is checked on the way: an increment of 0 is stored as given, and it is
 * TOrgPrjSettings::nextProjectNumber that refuses it when a number is due.
 */
#include "organizer/control/ProjectNumbering.h"

#include "foundation/AppRegistry.h"

namespace projectnumbering {

namespace {

const QString kSetup = QStringLiteral("setup");
const QString kAutoPrjNum = QStringLiteral("AutoPrjNum");
const QString kNIFormat = QStringLiteral("NIFormat");
const QString kNICounter = QStringLiteral("NICounter");
const QString kNIIncrement = QStringLiteral("NIIncrement");

} // namespace

TProjectNumbering read(TAppRegistry& pReg)
{
    // A freshly built record carries the member initialisers of the struct, so the defaults are
    // defined in that one place and a change there takes effect here too.
    const TProjectNumbering defaults;
    TProjectNumbering values;
    values.AutoPrjNum = pReg.getBooleanKeyDef(kSetup, kAutoPrjNum, defaults.AutoPrjNum);
    values.NIFormat = pReg.getSettingKeyDef(kSetup, kNIFormat, defaults.NIFormat);
    values.NICounter = pReg.getIntegerKeyDef(kSetup, kNICounter, defaults.NICounter);
    values.NIIncrement = pReg.getIntegerKeyDef(kSetup, kNIIncrement, defaults.NIIncrement);
    return values;
}

void write(TAppRegistry& pReg, const TProjectNumbering& pValues)
{
    pReg.setBooleanKey(kSetup, kAutoPrjNum, pValues.AutoPrjNum);
    pReg.setSettingKey(kSetup, kNIFormat, pValues.NIFormat);
    pReg.setIntegerKey(kSetup, kNICounter, pValues.NICounter);
    pReg.setIntegerKey(kSetup, kNIIncrement, pValues.NIIncrement);
}

} // namespace projectnumbering
