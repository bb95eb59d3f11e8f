// Prints the command line as the system services give it; used by the command-line tests.
#include "platform/sys/process.h"

#include <cstdio>

int main()
{
    std::fputs(platform::sys::processCommandLine().c_str(), stdout);
    return 0;
}
