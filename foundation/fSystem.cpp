/*
 * Wraps environment variables, looks up debug switches and turns variants into text. A switch
 * lookup reads the module's variable through debugParam first and falls back to the process
 * command line, which hasSwitch and getSwitchValue use when given an empty parameter string. The
 * debug level is built on that lookup and cached in DebugLevel, where a negative value means it
 * has not been read yet.
 */
#include "foundation/fSystem.h"

#include "foundation/ModuleProfile.h"
#include "foundation/fCmdLine.h"
#include "platform/sys/environment.h"

#include <QVariant>

#include <stdexcept>

std::atomic<int> DebugLevel{-1};

namespace {

// The module's switch variable, when it is defined.
bool debugParam(QString& pValue)
{
    const auto value = platform::sys::getEnvironmentVariable(moduleProfile().DebugParamVar.toStdString());
    if (!value)
        return false;
    pValue = QString::fromStdString(*value);
    return true;
}

} // namespace

bool expandEnvVars(QString& pText)
{
    pText = QString::fromStdString(platform::sys::expandEnvironmentStrings(pText.toStdString()));
    return true;
}

bool envVarExists(const QString& pName)
{
    return platform::sys::getEnvironmentVariable(pName.toStdString()).has_value();
}

bool hasDebugSwitch(const QString& pSwitch, bool pIgnoreCase)
{
    QString param;
    // An empty variable would make hasSwitch look at the process command line, which is what follows anyway.
    if (debugParam(param) && !param.isEmpty() && hasSwitch(pSwitch, param, pIgnoreCase))
        return true;
    return hasSwitch(pSwitch, QString(), pIgnoreCase);
}

QString getDebugSwitchValue(const QString& pSwitch, bool pIgnoreCase)
{
    QString param;
    // The variable wins only if it holds this very switch; one that holds other switches does not
    // hide the command line.
    if (debugParam(param) && !param.isEmpty() && hasSwitch(pSwitch, param, pIgnoreCase))
        return getSwitchValue(pSwitch, param, pIgnoreCase);
    return getSwitchValue(pSwitch, QString(), pIgnoreCase);
}

void initDebugLevel(int pLevel)
{
    if (pLevel >= 0) {
        DebugLevel = pLevel;
        return;
    }
    if (!moduleProfile().HasDebugLevelSwitch) {
        DebugLevel = 0;
        return;
    }
    bool ok = false;
    const int level = getDebugSwitchValue(QStringLiteral("-debugLevel")).toInt(&ok);
    // A negative number must not be stored, since getDebugLevel would take it for "not read yet"
    // and look the switch up again on each call.
    DebugLevel = ok && level >= 0 ? level : 0;
}

int getDebugLevel()
{
    if (DebugLevel < 0)
        initDebugLevel(-1);
    return DebugLevel;
}

QString variantText(const QVariant& pValue)
{
    // QVariant itself would write Booleans in lower case, as "true" and "false".
    if (pValue.typeId() == QMetaType::Bool)
        return pValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return pValue.toString();
}

QString joinVariants(const QVariantList& pValues, const QString& pSeparator)
{
    QString result;
    for (qsizetype i = 0; i < pValues.size(); ++i) {
        if (i > 0)
            result += pSeparator;
        const QString text = variantText(pValues[i]);
        // The quotes keep an empty value visible between separators: 1, an empty string and true
        // joined with ";" give 1;"";True.
        result += text.isEmpty() ? QStringLiteral("\"\"") : text;
    }
    return result;
}

namespace {

void requireHotKeys()
{
    if (!moduleProfile().HasHotKeys)
        throw std::logic_error("hot keys are not available in this module");
}

} // namespace

// No registration can succeed here, so there is no window, atom or pending message to keep: the calls only check
// that the module has the facility.
void acquireHotKey(int pKey)
{
    // Throws std::logic_error in a module whose profile lacks hot keys, so callers must know the
    // profile before calling.
    requireHotKeys();
    (void)pKey;
}

void releaseHotKey()
{
    requireHotKeys();
}

bool hotKeyPressed(int pKey)
{
    requireHotKeys();
    (void)pKey;
    return false;
}
