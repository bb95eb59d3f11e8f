#pragma once
// Environment services of the operating-system stand-in: reading variables and expanding %NAME% references as
// Windows does. Used by the foundation's switch and path units. No Qt here; texts are UTF-8.

#include <optional>
#include <string>

namespace platform::sys {

// The value of the variable; std::nullopt when it is not defined (a defined empty variable gives "").
std::optional<std::string> getEnvironmentVariable(const std::string& name);

// Every %NAME% whose variable is defined replaced by its value, left to right; a reference to an undefined
// variable (with both its %), %% and a lone % stay as written. Names are case-sensitive, as on Linux.
std::string expandEnvironmentStrings(const std::string& text);

} // namespace platform::sys
