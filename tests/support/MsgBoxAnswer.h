#pragma once
// Test helper: answers the module's message boxes for the scope of a test and records every request, so no box
// ever waits for a user. Registers itself first on the dialog layer's dispatcher; answers in the order given,
// repeating the last answer. Needs the foundation library (fDialogs).

#include "foundation/fDialogs.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace testenv {

class MsgBoxAnswer {
public:
    explicit MsgBoxAnswer(int pResult = IDOK) : MsgBoxAnswer(std::vector<int>{pResult}) {}
    explicit MsgBoxAnswer(std::vector<int> pResults) : m_results(std::move(pResults))
    {
        if (m_results.empty())
            m_results.push_back(IDOK);
        TMsgDlgDispatcher* dispatcher = getMsgDlgDispatcher();
        dispatcher->addListener(listener());
        dispatcher->makeFirst(listener());
    }
    ~MsgBoxAnswer() { getMsgDlgDispatcher()->delListener(listener()); }
    MsgBoxAnswer(const MsgBoxAnswer&) = delete;
    MsgBoxAnswer& operator=(const MsgBoxAnswer&) = delete;

    std::vector<TMsgDlgRec> requests() const
    {
        std::lock_guard lock(m_lock);
        return m_requests;
    }
    int count() const
    {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_requests.size());
    }
    TMsgDlgRec last() const
    {
        std::lock_guard lock(m_lock);
        return m_requests.empty() ? TMsgDlgRec{} : m_requests.back();
    }

private:
    TMsgDlgDispatcher::TDPProc listener() { return TMsgDlgDispatcher::method<&MsgBoxAnswer::onRequest>(this); }

    void onRequest(const PMsgDlgRec& pRequest, bool& pHandled)
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back(*pRequest);
        const std::size_t i = std::min(m_requests.size() - 1, m_results.size() - 1);
        pRequest->Result = m_results[i];
        pHandled = true;
    }

    mutable std::mutex m_lock;
    std::vector<int> m_results;
    std::vector<TMsgDlgRec> m_requests;
};

} // namespace testenv
