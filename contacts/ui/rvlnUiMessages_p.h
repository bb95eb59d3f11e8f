#pragma once
// The contact manager's plain message for its windows: one line of text, the application title as caption. The
// foundation's information box carries it (offered to the message-box listeners first, as every box is).

#include "foundation/fDialogs.h"

#include <QString>

namespace rvln {

inline void showPlainMessage(const QString& pText)
{
    showInfo(pText);
}

} // namespace rvln
