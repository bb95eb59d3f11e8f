#pragma once
// A file-dialog filter of "description|pattern" pairs (patterns separated by ";") in the form Qt's file dialog
// reads: "description (pattern pattern)" entries joined by ";;". No widgets.

#include <QString>

QString qtFileDialogFilter(const QString& pFilter);
