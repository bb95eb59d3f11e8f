#pragma once
// fSystem: environment variables, the debug switches with their environment override, the module-wide debug
// level, joining of variant values and the hot-key facility. Every switch is looked up first in the module's
// environment variable ("QZV_DEBUG_PARAM" for the Organizer, "INT_DEBUG_PARAM" for the contact manager, see
// ModuleProfile) and only then in the process command line, so switches can be given to a host started without
// them. Depends on fCmdLine, ModuleProfile, QtCore and the process services.

#include <QString>
#include <QVariantList>

#include <atomic>

// The module's debug level: -1 until read; then the number given with "-debugLevel", or 0. Readers use
// getDebugLevel(), which reads it on first use.
extern std::atomic<int> DebugLevel;

// Replaces %NAME% references of defined variables; false and pText unchanged when the expansion fails.
bool expandEnvVars(QString& pText);
// True when the variable is defined (a defined empty variable counts).
bool envVarExists(const QString& pName);

// The switch in the module's environment variable when that exists and holds it, else in the command line.
bool hasDebugSwitch(const QString& pSwitch, bool pIgnoreCase = false);
// The switch's value from the module's environment variable when that exists and holds the switch, else from the
// command line (see getSwitchValue).
QString getDebugSwitchValue(const QString& pSwitch, bool pIgnoreCase = false);

// pLevel >= 0 sets the level; otherwise it is read from "-debugLevel" (case-sensitive), 0 when absent or not a
// number (always 0 in a module without that switch).
void initDebugLevel(int pLevel);
int getDebugLevel();

// A variant as log and report text: Booleans as "True"/"False", everything else as QVariant converts it.
QString variantText(const QVariant& pValue);

// Each value as text, an empty text written as "" (two double quotes), joined with the separator.
QString joinVariants(const QVariantList& pValues, const QString& pSeparator);

// A system-wide hot key for a virtual-key code. Linux desktops offer a library no system-wide registration, so
// every registration fails, as it can on Windows: no hot key is held and hotKeyPressed answers false. Nothing in
// the system calls these; only the Organizer's copy has them.
void acquireHotKey(int pKey);
void releaseHotKey();
bool hotKeyPressed(int pKey);
