#pragma once
// Message kinds shared by the dialog layer and the logger; the order is fixed (values 0 to 8).

enum TOutputMsgType { omtMessage, omtInfo, omtWarning, omtError, omtFatal, omtQuestion, omtLog, omtTimer, omtDebug };
