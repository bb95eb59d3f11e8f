/*
 * Runs runRegTool on the arguments after argv[0] and returns its exit code.
 */
#include "platform/registry/tool/RegTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(true);
    return runRegTool(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
