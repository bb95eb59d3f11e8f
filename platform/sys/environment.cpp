/*
 * Reads variables and replaces %NAME% references in one pass from left to right. Inserted values
 * go straight to the result and are not scanned again, so a value containing "%X%" stays as it is.
 */
#include "platform/sys/environment.h"

#include <cstdlib>

namespace platform::sys {

std::optional<std::string> getEnvironmentVariable(const std::string& name)
{
    if (name.empty() || name.find('=') != std::string::npos)
        return std::nullopt;
    // Copied at once, because a later change to the environment may invalidate getenv's pointer.
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

std::string expandEnvironmentStrings(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        if (open == std::string::npos) {
            result.append(text, pos, std::string::npos);
            break;
        }
        result.append(text, pos, open - pos);
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) {
            result.append(text, open, std::string::npos);
            break;
        }
        const std::string name = text.substr(open + 1, close - open - 1);
        if (const auto value = getEnvironmentVariable(name))
            result += *value;
        else
            result.append(text, open, close - open + 1);
        // The closing % is consumed even when nothing was replaced: with A undefined, "%A%B%"
        // copies "%A%" and goes on at "B%".
        pos = close + 1;
    }
    return result;
}

} // namespace platform::sys
