#include "platform/sys/filesave.h"

#include <QIODevice>
#include <QSaveFile>

namespace platform::sys {

bool writeAll(QIODevice& device, QByteArrayView data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const qint64 written = device.write(data.data() + done, data.size() - done);
        if (written <= 0)
            return false;
        done += static_cast<qsizetype>(written);
    }
    return true;
}

bool commitSaveFile(QSaveFile& file, QString& errorText)
{
    // A write that failed earlier leaves its error on the file; the flush pushes out what Qt still buffers.
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        errorText = file.errorString();
        file.cancelWriting();
        file.commit(); // drops the temporary file; the target is untouched
        return false;
    }
    if (!file.commit()) {
        errorText = file.errorString();
        return false;
    }
    return true;
}

bool saveFileContents(const QString& path, QByteArrayView data, QString& errorText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        errorText = file.errorString();
        return false;
    }
    if (!writeAll(file, data)) {
        errorText = file.errorString();
        file.cancelWriting();
        file.commit();
        return false;
    }
    return commitSaveFile(file, errorText);
}

} // namespace platform::sys
