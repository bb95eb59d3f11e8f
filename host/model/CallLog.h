#pragma once
// CallLog: the record of the calls that plug-ins make on the host's objects, in order, with their arguments as
// text ("ItemCalculation.addCustomerDiscount", {"0"}). The host's COM objects append to it; tests read it.
// QtCore only.

#include <QString>
#include <QStringList>

#include <vector>

namespace host {

struct HostCall {
    QString member; // "Interface.member"
    QStringList args;

    QString toString() const; // "Interface.member(arg1, arg2)"
};

class CallLog {
public:
    void add(QString member, QStringList args = {});
    const std::vector<HostCall>& calls() const noexcept { return m_calls; }
    // The calls of one member, in order.
    std::vector<HostCall> callsOf(const QString& member) const;
    // Every call as toString(), in order; handy for comparing a whole sequence.
    QStringList lines() const;
    void clear() { m_calls.clear(); }

private:
    std::vector<HostCall> m_calls;
};

} // namespace host
