#include "regtool/Vendrak.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <typeinfo>

namespace {

std::string className(const std::exception& e)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? name.get() : typeid(e).name();
}

} // namespace

int main(int argc, char** argv)
{
    // Only exceptions are caught: anything else thrown ends the program through the run-time's default handling.
    try {
        return runVendrak(argc, argv, std::cerr);
    } catch (const std::exception& e) {
        std::cout << className(e) << ": " << e.what() << std::endl;
        return 1;
    }
}
