/*
 * Turns the build's version macro into a QString at compile time.
 */
#include "organizer/ui/OrgVersion.h"

QString moduleProductVersion()
{
    return QStringLiteral(MARVOLT_PRODUCT_VERSION);
}
