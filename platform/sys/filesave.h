#pragma once
// Saving a file so that it is never left half-written and a failed save is never taken for a good one: the data
// goes to a temporary file beside the target (QSaveFile) that replaces it only when every write and the final
// flush succeeded. QSaveFile alone does not see a failure of its last flush (a full disk often shows only
// there: Qt buffers small files whole), and would rename an empty file over the original. Every writer of the
// system's files (the project file, INI files, registry exports) saves through here. QtCore only.

#include <QByteArrayView>
#include <QString>

class QIODevice;
class QSaveFile;

namespace platform::sys {

// Writes all of data to device, again after a short write; false as soon as one write fails or writes nothing
// (the device's errorString() says why).
bool writeAll(QIODevice& device, QByteArrayView data);

// Flushes an open QSaveFile and commits it, but only when nothing failed so far: otherwise the temporary file is
// dropped and the target stays as it was. errorText gets the first failure.
bool commitSaveFile(QSaveFile& file, QString& errorText);

// The whole save of data to path: open, writeAll, commitSaveFile. On failure path is unchanged and errorText
// says why ("No space left on device" and the like).
bool saveFileContents(const QString& path, QByteArrayView data, QString& errorText);

} // namespace platform::sys
