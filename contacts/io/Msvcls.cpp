/*
 * Raises the conversion error for an Assign between unlike classes, naming both.
 */
#include "contacts/io/Msvcls.h"

#include <string>

namespace rvln {

void TmsPersistent::Assign(const TmsPersistent& pSource)
{
    throw EConvertError(std::string("Cannot assign a ") + pSource.ClassName() + " to a " + ClassName());
}

} // namespace rvln
