#pragma once
// Helpers of the storage and translation tests: a message-box listener that answers every box and records it
// (no box may reach the screen in a test), and small file helpers.

#include "foundation/fDialogs.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <vector>

class TBoxRecorder {
public:
    TBoxRecorder() { getMsgDlgDispatcher()->addListener(TMsgDlgDispatcher::method<&TBoxRecorder::onBox>(this)); }
    ~TBoxRecorder() { getMsgDlgDispatcher()->delListener(TMsgDlgDispatcher::method<&TBoxRecorder::onBox>(this)); }
    TBoxRecorder(const TBoxRecorder&) = delete;
    TBoxRecorder& operator=(const TBoxRecorder&) = delete;

    std::vector<TMsgDlgRec> boxes;

private:
    void onBox(const PMsgDlgRec& pRequest, bool& pHandled)
    {
        boxes.push_back(*pRequest);
        pRequest->Result = IDOK;
        pHandled = true;
    }
};

inline QByteArray readFileBytes(const QString& pFileName)
{
    QFile file(pFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFileBytes(const QString& pFileName, const QByteArray& pBytes)
{
    QFile file(pFileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(pBytes);
}

inline QString qpath(const std::string& pPath) { return QString::fromStdString(pPath); }
