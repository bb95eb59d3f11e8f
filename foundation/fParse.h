#pragma once
// fParse: small string routines and the locale-independent number conversions the settings stores, the currency
// factors and the legacy discount store rely on. Numbers are written with "." whatever the user's locale and read
// tolerantly (given settings, then the module's, then "."). Free functions without state; strings are UTF-16
// (QString). Depends on QtCore and FormatSettings only.

#include "foundation/FormatSettings.h"

#include <QString>

// The text without its first and last character; empty for texts shorter than two characters.
QString cutEnds(const QString& pText);

// pHead := the part of pText before the first pChar, pText := the part after it. Without pChar:
// pHead := pText, pText := empty.
void splitFirst(QChar pChar, QString& pText, QString& pHead);

// 1-based position of the last occurrence of pSub in pText (case-sensitive); 0 when pSub is empty, absent or
// longer than pText.
int lastPos(const QString& pSub, const QString& pText);

// Every occurrence of pOld replaced by pNew, left to right, replaced text not rescanned. An empty pOld with a
// non-empty pNew and text throws std::invalid_argument; with an empty pNew it leaves the text unchanged.
QString replaceStr(const QString& pText, const QString& pOld, const QString& pNew, bool pCaseSensitive);

// Fixed-point text with "." as decimal separator and no thousands separators; pDigits < 0 takes the locale's
// number of fractional digits. A result without "." gets ".0" appended (12 with 0 digits gives "12.0").
QString floatToPointStr(double pValue, int pDigits);

// The general text form with "." as decimal separator: 15 significant digits without trailing zeros, in fixed
// point unless the number needs more than 15 digits before the point or lies below 0.00001, then "1.5E20" /
// "1E-7"; "0", "NAN", "INF" and "-INF" for the special values. The form stored settings and discount values keep.
// Every finite number reads back as a finite number: where 15 digits would round past the largest double, the
// digits that read back exactly are written.
QString floatToGeneralPointStr(double pValue);

// The number read with "." as decimal separator; 0 when the text is no number.
double pointStrToFloat(const QString& pText);

// Converts with exactly these settings (decimal separator, optional exponent, surrounding blanks allowed, no
// thousands separators); false and pValue unchanged when the text is no number.
bool tryStrToFloat(const QString& pText, double& pValue, const TFormatSettings& pSettings);

// Tolerant reading: pSettings, then the module's settings when their separators differ, then the user's settings
// with "." as decimal separator. pValue receives the first success and stays unchanged when all fail.
bool tryStrToFloatTolerant(const QString& pText, double& pValue, const TFormatSettings& pSettings);
// The same with the user's default locale settings as first attempt.
bool tryStrToFloatTolerant(const QString& pText, double& pValue);
// The number of the tolerant reading with the user's settings, 0 when unreadable.
double tryStrToFloatTolerant(const QString& pText);
