#pragma once
// Functions of a second unit ("log_helper") for the logger's caller search: tests exclude or include this
// unit and its class by name.

class TLogger;

extern int g_helperLogLine; // the line of the logCall in helperLogsCall

void helperLogsCall(TLogger& pLogger);
void helperLogsStack(TLogger& pLogger);
void helperCallsAppLog();

struct THelperForm {
    void logFromMethod(TLogger& pLogger);
};
