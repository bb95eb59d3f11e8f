/*
 * Appends calls in the order they arrive and hands them back as copies, either filtered by member
 * or rendered as text.
 */
#include "host/model/CallLog.h"

namespace host {

QString HostCall::toString() const
{
    return member + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void CallLog::add(QString member, QStringList args)
{
    m_calls.push_back({std::move(member), std::move(args)});
}

std::vector<HostCall> CallLog::callsOf(const QString& member) const
{
    std::vector<HostCall> out;
    // The match is exact and case-sensitive; a member never called gives an empty list.
    for (const auto& call : m_calls)
        if (call.member == member)
            out.push_back(call);
    return out;
}

QStringList CallLog::lines() const
{
    QStringList out;
    for (const auto& call : m_calls)
        out << call.toString();
    return out;
}

} // namespace host
