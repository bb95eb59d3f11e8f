/*
 * Sets the main text domain first, then adds a second one.
 */
#include "contacts/runtime/rvlnTextDomains.h"

#include "foundation/qzvGetText.h"

namespace rvln {

void initTextDomains()
{
    setTextDomain(QStringLiteral("rolvane"));
    addTextDomain(QStringLiteral("delphi"));
}

} // namespace rvln
