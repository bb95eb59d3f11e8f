#pragma once
// fVCLUtil: pixel values scaled to the screen's resolution and a forced redraw of a form.
// Used by dialogs that size themselves (bug report, wait dialog) and by the translation layer after a language
// switch. UI unit: Qt Widgets.

class QWidget;

// pValue x the screen's logical pixels per inch / pDenominator, rounded to the nearest integer with a 64-bit
// intermediate (as MulDiv computes it); -1 when pDenominator is 0.
int scaleToScreenDpi(int pValue, int pDenominator);

// MulDiv: pNumber x pNumerator / pDenominator rounded half away from zero; -1 for a zero denominator or a result
// beyond 32 bits.
int mulDiv(int pNumber, int pNumerator, int pDenominator);

// Nothing when pForm is null or not visible; otherwise repaints it at once, with all its children when
// pAllChildren. pUpdateNow is kept for the callers' sake: the repaint happens before the call returns either way.
void redrawForm(QWidget* pForm, bool pAllChildren, bool pUpdateNow);
