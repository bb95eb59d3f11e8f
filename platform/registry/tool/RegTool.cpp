/*
 * Runs one registry command: the words of the command line become a key path and options, the
 * registry is read or changed through RegKey and a few registry calls, and results go to the
 * streams the caller passes in. runRegTool picks the command function, which parses its arguments
 * before it touches the registry and returns 0 when it succeeds. Failures travel as exceptions and
 * become text on err and exit code 1 only in runRegTool. Command-line texts and output are UTF-8,
 * while key names, value names and text data are UTF-16, so conversion happens where the two meet.
 * No state is kept between runs.
 */
#include "platform/registry/tool/RegTool.h"

#include "platform/registry/RegFile.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/NameFold.h"
#include "platform/registry/RegPath.h"
#include "platform/registry/utf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr const char* kDone = "The operation completed successfully.";
constexpr const char* kCancelled = "The operation was cancelled by the user.";
constexpr const char* kDefaultName = "(Default)";

const char* const kUsage =
    "Usage:\n"
    "  reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
    "  reg query KEY [/v NAME | /ve] [/s]\n"
    "  reg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "  reg export KEY FILE [/y]\n"
    "  reg import FILE\n"
    "KEY is HKCU, HKLM or HKCR (or HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT), then \\path.\n"
    "TYPE is REG_SZ (the default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD, REG_BINARY or REG_NONE.\n"
    "REG_MULTI_SZ data separates its texts with \\0; REG_DWORD and REG_QWORD take decimal or 0x hex numbers;\n"
    "REG_BINARY and REG_NONE take hex digits (\"0a1b\").\n";

// Bad command line; the message is shown with a hint to the usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure with its message, ending the command with exit code 1.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Changes ASCII letters only, whatever the locale; the bytes of multi-byte UTF-8 characters lie
// outside A to Z and pass through untouched. It serves option, command and type names and yes/no
// answers; registry value names are compared with foldName instead.
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

// Only the tool's own option names count as options: file paths start with "/" too.
bool isOption(const std::string& arg)
{
    // An option missing here is reported as an unexpected argument even when a command lists it as
    // allowed, so a new option needs an entry here, one in the command's allowed string and a
    // branch in parseOptions.
    static const char* const names[] = {"v", "ve", "va", "t", "d", "f", "s", "y"};
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-'))
        return false;
    const std::string name = lower(arg.substr(1));
    for (const char* known : names) {
        if (name == known)
            return true;
    }
    return false;
}

// The options after the positional arguments of a command.
struct Options {
    std::optional<std::string> valueName; // /v
    bool defaultValue = false;            // /ve
    bool allValues = false;               // /va
    std::optional<std::string> type;      // /t
    std::optional<std::string> data;      // /d
    bool force = false;                   // /f or /y
    bool recursive = false;               // /s
};

// Reads everything from index first on as options. The allowed string must have a space before and
// after each name, the first and last included: the search is for " v " with its spaces, so "v" is
// not found inside " ve ".
Options parseOptions(const std::vector<std::string>& args, std::size_t first, const std::string& allowed)
{
    Options o;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!isOption(arg))
            throw UsageError("unexpected argument \"" + arg + "\"");
        const std::string name = lower(arg.substr(1));
        if (allowed.find(" " + name + " ") == std::string::npos)
            throw UsageError("the option " + arg + " is not valid here");
        // Takes the next argument as it stands and moves i past it. The operand is not tested with
        // isOption, so data or names that look like options work: "/d /f" stores the text "/f" and
        // does not set force.
        auto operand = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw UsageError("the option " + arg + " needs a value");
            return args[++i];
        };
        if (name == "v") {
            // Only a second /v is refused; a repeated /t or /d replaces the earlier one.
            if (o.valueName)
                throw UsageError("/v given twice");
            o.valueName = operand();
        } else if (name == "ve") {
            o.defaultValue = true;
        } else if (name == "va") {
            o.allValues = true;
        } else if (name == "t") {
            o.type = operand();
        } else if (name == "d") {
            o.data = operand();
        } else if (name == "f" || name == "y") {
            o.force = true;
        } else if (name == "s") {
            o.recursive = true;
        }
    }
    // At most one target may be chosen, which lets the commands test valueName, defaultValue and
    // allValues in any order. Having none of them means the key itself.
    if ((o.valueName ? 1 : 0) + (o.defaultValue ? 1 : 0) + (o.allValues ? 1 : 0) > 1)
        throw UsageError("/v, /ve and /va exclude each other");
    return o;
}

RegPath parseKey(const std::string& text)
{
    auto path = parseRegPath(utf8ToUtf16(text));
    if (!path)
        throw UsageError("invalid key name \"" + text + "\" (it must start with HKCU, HKLM, HKCR or their long names)");
    return *path;
}

std::string keyName(const RegPath& path)
{
    return utf16ToUtf8(regFullPath(path));
}

// Only "y" or "yes" in any letter case agrees; an empty line or any other text refuses. The flush
// makes the question visible before the read blocks.
bool confirm(std::istream& in, std::ostream& out, const std::string& question)
{
    out << question << " (Yes/No)? " << std::flush;
    std::string answer;
    // End of input counts as a refusal, so a run without a terminal changes nothing unless /f or
    // /y is given. The line break puts the message that follows on its own line.
    if (!std::getline(in, answer)) {
        out << "\n";
        return false;
    }
    answer = lower(answer);
    // getline leaves the carriage return of a CR LF line in place, so "Yes \r" is cut down to
    // "yes" here. Blanks in front are kept and make the answer a refusal.
    while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\r'))
        answer.pop_back();
    return answer == "y" || answer == "yes";
}

// ---- value types and data ----

struct TypeName {
    DWORD type;
    const char* name;
};

const TypeName kTypes[] = {
    {REG_NONE, "REG_NONE"},   {REG_SZ, "REG_SZ"},       {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"}, {REG_DWORD, "REG_DWORD"}, {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_QWORD, "REG_QWORD"},
};

// The spelling must match a table name apart from letter case. The numbered form that typeName
// prints for unlisted types is not accepted back.
DWORD parseType(const std::string& text)
{
    for (const TypeName& t : kTypes) {
        if (lower(text) == lower(t.name))
            return t.type;
    }
    throw UsageError("unknown value type \"" + text + "\"");
}

std::string typeName(DWORD type)
{
    for (const TypeName& t : kTypes) {
        if (t.type == type)
            return t.name;
    }
    // Values of other types can be stored in the registry, so they are shown by number, for
    // example REG_TYPE_5, rather than making a query fail.
    return "REG_TYPE_" + std::to_string(type);
}

// Accepts plain decimal digits, or hex digits after 0x; signs and blanks are refused. The maximum
// must be at least 15, the largest digit, because the range check subtracts the digit from it.
std::uint64_t parseNumber(const std::string& text, std::uint64_t maximum)
{
    std::size_t pos = 0;
    int base = 10;
    // At least one digit must follow the prefix: a bare "0x" stays decimal and is then refused at
    // its "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        pos = 2;
        base = 16;
    }
    if (pos >= text.size())
        throw ToolError("invalid number \"" + text + "\"");
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            throw ToolError("invalid number \"" + text + "\"");
        // Tests before multiplying, so value never wraps around, even with the full 64-bit
        // maximum. With maximum 4294967295 and value 429496729, the digit 5 gives the limit
        // 429496729 and passes, while the digit 6 gives 429496728 and is refused.
        if (value > (maximum - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
            throw ToolError("the number \"" + text + "\" is too large for its type");
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value;
}

// Two digits make one byte, so "0a1b" becomes 0A 1B and an empty text gives no bytes.
std::vector<std::uint8_t> parseHex(const std::string& text)
{
    if (text.size() % 2 != 0)
        throw ToolError("binary data needs an even number of hex digits");
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::string pair = text.substr(i, 2);
        char* end = nullptr;
        const unsigned long byte = std::strtoul(pair.c_str(), &end, 16);
        // strtoul stops at the first character it cannot use, so "1g" ends one short and is
        // refused. It would also take a sign or a leading blank as part of a number, hence the
        // separate tests for "-1", "+1" and " 1".
        if (end != pair.c_str() + 2 || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ')
            throw ToolError("invalid hex digits \"" + pair + "\"");
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
}

// Turns the /d text into the bytes that are stored. A missing /d arrives as an empty text and
// gives an empty string, an empty list, the number 0 or no bytes, depending on the type.
std::vector<std::uint8_t> encodeData(DWORD type, const std::string& text)
{
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return regTextData(utf8ToUtf16(text));
    case REG_MULTI_SZ: {
        std::vector<std::u16string> parts;
        // Without this test an empty text would yield one empty part and be refused below, instead
        // of giving an empty list.
        if (!text.empty()) {
            std::size_t start = 0;
            for (;;) {
                // The separator is the two characters backslash and zero as typed, not a zero
                // byte. "a\0b" gives the parts "a" and "b"; the last part runs to the end of the
                // text.
                const std::size_t sep = text.find("\\0", start);
                parts.push_back(utf8ToUtf16(text.substr(start, sep == std::string::npos ? sep : sep - start)));
                if (sep == std::string::npos)
                    break;
                start = sep + 2;
            }
        }
        for (const auto& part : parts) {
            // In this format an empty text marks the end of the list, so one in the middle would
            // hide those after it. A trailing separator, as in "a\0", also leaves an empty part
            // and is refused.
            if (part.empty())
                throw ToolError("REG_MULTI_SZ data may not hold an empty text");
        }
        return regMultiTextData(parts);
    }
    case REG_DWORD: {
        const auto value = static_cast<DWORD>(parseNumber(text.empty() ? "0" : text, 0xFFFFFFFFu));
        std::vector<std::uint8_t> data(sizeof value);
        // The number is stored in the byte order of the machine; formatData copies it back the
        // same way.
        std::memcpy(data.data(), &value, sizeof value);
        return data;
    }
    case REG_QWORD: {
        const std::uint64_t value = parseNumber(text.empty() ? "0" : text, ~std::uint64_t{0});
        std::vector<std::uint8_t> data(sizeof value);
        std::memcpy(data.data(), &value, sizeof value);
        return data;
    }
    default:
        return parseHex(text);
    }
}

// Writes data in the form encodeData reads: numbers as 0x hex, lists joined with backslash and
// zero, other types as hex digits. The DWORD 10 is shown as 0xa.
std::string formatData(const RegValue& value)
{
    char buffer[32];
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return utf16ToUtf8(toRegText(value.data));
    case REG_MULTI_SZ: {
        std::string joined;
        for (const auto& text : toRegMultiText(value.data)) {
            if (!joined.empty())
                joined += "\\0";
            joined += utf16ToUtf8(text);
        }
        return joined;
    }
    case REG_DWORD:
        // The registry does not tie a type to a data size, so the size is checked before the copy.
        // A REG_DWORD holding the two bytes 01 02 falls through to the hex dump and shows as 0102.
        if (value.data.size() == sizeof(DWORD)) {
            DWORD number;
            std::memcpy(&number, value.data.data(), sizeof number);
            std::snprintf(buffer, sizeof buffer, "0x%x", number);
            return buffer;
        }
        break;
    case REG_QWORD:
        if (value.data.size() == sizeof(std::uint64_t)) {
            std::uint64_t number;
            std::memcpy(&number, value.data.data(), sizeof number);
            std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(number));
            return buffer;
        }
        break;
    default:
        break;
    }
    std::string hex;
    for (const std::uint8_t byte : value.data) {
        std::snprintf(buffer, sizeof buffer, "%02X", byte);
        hex += buffer;
    }
    return hex;
}

void printValue(std::ostream& out, const RegValue& value)
{
    out << "    " << (value.name.empty() ? std::string(kDefaultName) : utf16ToUtf8(value.name)) << "    "
        << typeName(value.type) << "    " << formatData(value) << "\n";
}

// Opens a key that must exist, and throws otherwise. A missing key gets the plain message alone,
// because registryLastError means nothing for ERROR_FILE_NOT_FOUND; other failures add the key
// name and the detail.
RegKey openExisting(const RegPath& path, REGSAM sam)
{
    RegKey key;
    const LONG rc = RegKey::open_nothrow(path.root, path.subKey, sam, key);
    if (rc == ERROR_FILE_NOT_FOUND)
        throw ToolError(registryErrorText(rc));
    if (rc != ERROR_SUCCESS) {
        std::string text = keyName(path) + ": " + registryErrorText(rc);
        // The detail belongs to the last failing registry call of this thread, so no other
        // registry call may come between the open and this line.
        if (const std::string detail = registryLastError(); !detail.empty())
            text += " (" + detail + ")";
        throw ToolError(text);
    }
    return key;
}

// The default value is the one with an empty name, so /ve and a missing /v both give an empty
// string. Callers test the options first to tell a value command from a key command.
std::u16string targetValueName(const Options& o)
{
    return o.valueName ? utf8ToUtf16(*o.valueName) : std::u16string();
}

std::string shownName(const Options& o)
{
    return o.valueName ? *o.valueName : std::string(kDefaultName);
}

// ---- commands ----

int commandAdd(const std::vector<std::string>& args, std::istream& in, std::ostream& out)
{
    if (args.size() < 2)
        throw UsageError("reg add needs a key");
    const RegPath path = parseKey(args[1]);
    const Options o = parseOptions(args, 2, " v ve t d f ");
    // Type and data would be silently dropped when only a key is created, so they are refused
    // without a value to go to.
    if (!o.valueName && !o.defaultValue && (o.type || o.data))
        throw UsageError("/t and /d need /v or /ve");
    if (path.subKey.empty() && !o.valueName && !o.defaultValue)
        throw UsageError("a hive cannot be added");
    const DWORD type = o.type ? parseType(*o.type) : REG_SZ;
    // Encoded before the key is created, so a bad type or number leaves no new key behind.
    const std::vector<std::uint8_t> data = encodeData(type, o.data.value_or(""));

    RegKey key = RegKey::create(path.root, path.subKey, KEY_ALL_ACCESS);
    if (o.valueName || o.defaultValue) {
        const std::u16string name = targetValueName(o);
        // Order matters: with /f the old value is not read, and the question appears only when
        // there is something to overwrite. A refusal leaves the registry as it was, since a key
        // that holds the value existed before create.
        if (!o.force && key.tryReadValue(name) &&
            !confirm(in, out, "Value " + shownName(o) + " exists, overwrite")) {
            throw ToolError(kCancelled);
        }
        key.writeValue(name, type, data);
    }
    out << kDone << "\n";
    return kSuccess;
}

// Prints one key and, with /s, everything below it, parents before children. When a value is asked
// for, keys without it print nothing but are still searched below. matches is shared by the whole
// recursion; commandQuery uses it only for value searches.
void queryKey(std::ostream& out, const RegPath& path, const RegKey& key, const Options& o, int& matches)
{
    const bool oneValue = o.valueName || o.defaultValue;
    if (oneValue) {
        // Listed rather than read by name, so the value shows with its stored spelling.
        const std::u16string wanted = foldName(targetValueName(o));
        for (const RegValue& value : key.values()) {
            if (foldName(value.name) != wanted)
                continue;
            out << "\n" << keyName(path) << "\n";
            printValue(out, value);
            ++matches;
        }
    } else {
        out << "\n" << keyName(path) << "\n";
        const auto values = key.values();
        for (const RegValue& value : values)
            printValue(out, value);
        ++matches;
        if (!o.recursive) {
            if (!values.empty())
                out << "\n";
            // Without /s the direct subkeys are listed by full name but not opened. Directly under
            // a root the child name stands alone, since a path must not begin with a backslash: ""
            // and "A" give "A", "A" and "B" give "A\B".
            for (const auto& child : key.subKeyNames())
                out << keyName(RegPath{path.root, path.subKey.empty() ? child : path.subKey + u"\\" + child})
                    << "\n";
            return;
        }
    }
    if (!o.recursive)
        return;
    for (const auto& child : key.subKeyNames()) {
        const RegPath childPath{path.root, path.subKey.empty() ? child : path.subKey + u"\\" + child};
        RegKey sub = RegKey::tryOpen(path.root, childPath.subKey, KEY_READ);
        if (sub) // gone meanwhile: another process deleted it
            queryKey(out, childPath, sub, o, matches);
    }
}

int commandQuery(const std::vector<std::string>& args, std::ostream& out)
{
    if (args.size() < 2)
        throw UsageError("reg query needs a key");
    const RegPath path = parseKey(args[1]);
    const Options o = parseOptions(args, 2, " v ve s ");
    RegKey key = openExisting(path, KEY_READ);
    int matches = 0;
    queryKey(out, path, key, o, matches);
    // Finding no value is a failure with exit code 1, even after a full /s search, and the closing
    // count is then not printed.
    if ((o.valueName || o.defaultValue) && matches == 0)
        throw ToolError(registryErrorText(ERROR_FILE_NOT_FOUND));
    if (o.recursive && (o.valueName || o.defaultValue))
        out << "\nEnd of search: " << matches << " match(es) found.\n";
    return kSuccess;
}

int commandDelete(const std::vector<std::string>& args, std::istream& in, std::ostream& out)
{
    if (args.size() < 2)
        throw UsageError("reg delete needs a key");
    const RegPath path = parseKey(args[1]);
    const Options o = parseOptions(args, 2, " v ve va f ");
    // Opened before any question is asked, so a missing key or one that cannot be written fails
    // without bothering the user.
    RegKey key = openExisting(path, KEY_ALL_ACCESS);
    if (o.valueName || o.defaultValue) {
        const std::u16string name = targetValueName(o);
        if (!key.tryReadValue(name))
            throw ToolError(registryErrorText(ERROR_FILE_NOT_FOUND));
        if (!o.force && !confirm(in, out, "Delete the registry value " + shownName(o)))
            throw ToolError(kCancelled);
        key.deleteValue(name);
    } else if (o.allValues) {
        if (!o.force && !confirm(in, out, "Delete all values under the registry key " + keyName(path)))
            throw ToolError(kCancelled);
        // values() is called once, before the first deletion. The default value is in the list
        // under its empty name and goes too.
        for (const RegValue& value : key.values())
            key.deleteValue(value.name);
    } else {
        // RegDeleteTree with an empty subkey would clear everything below the root, so this check
        // must stay ahead of it. Single values, or all values with /va, may still be deleted
        // directly under a root.
        if (path.subKey.empty())
            throw ToolError("a whole hive cannot be deleted");
        if (!o.force && !confirm(in, out, "Permanently delete the registry key " + keyName(path)))
            throw ToolError(kCancelled);
        // The handle has done its work of proving that the key can be opened; the deletion goes by
        // path from the root, so it is released first.
        key.reset();
        const std::u16string subKey = path.subKey;
        if (const LONG rc = RegDeleteTree(path.root, subKey.c_str()); rc != ERROR_SUCCESS)
            throw RegistryError(rc, "cannot delete " + keyName(path) + ": " + registryErrorText(rc));
    }
    out << kDone << "\n";
    return kSuccess;
}

int commandExport(const std::vector<std::string>& args, std::istream& in, std::ostream& out)
{
    // An option in the file's place means the file was left out. A path such as "/tmp/a.reg"
    // passes, because isOption knows only the tool's own names.
    if (args.size() < 3 || isOption(args[2]))
        throw UsageError("reg export needs a key and a file");
    const RegPath path = parseKey(args[1]);
    const std::string file = args[2];
    const Options o = parseOptions(args, 3, " y ");
    // Called for its exceptions alone: a missing or unreadable key ends the command before the
    // question and before the file is touched.
    openExisting(path, KEY_READ);
    std::error_code ec;
    // This overload reports trouble in ec instead of throwing and then returns false, so a path
    // that cannot be examined brings no question.
    if (!o.force && std::filesystem::exists(file, ec) &&
        !confirm(in, out, "File " + file + " already exists. Overwrite")) {
        throw ToolError(kCancelled);
    }
    exportRegFile(path, file);
    out << kDone << "\n";
    return kSuccess;
}

int commandImport(const std::vector<std::string>& args, std::ostream& out)
{
    if (args.size() != 2 || isOption(args[1]))
        throw UsageError("reg import needs exactly one file");
    importRegFile(args[1]);
    out << kDone << "\n";
    return kSuccess;
}

} // namespace

// args starts with the operation, without the program name. Standard exceptions from the commands,
// the file functions and RegKey end here; the UsageError handler must come first, since the
// std::exception handler would catch it too and drop the usage hint.
int runRegTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    try {
        if (args.empty())
            throw UsageError("no operation given");
        const std::string command = lower(args[0]);
        if (command == "/?" || command == "-?" || command == "-h" || command == "--help") {
            out << kUsage;
            return kSuccess;
        }
        if (command == "add")
            return commandAdd(args, in, out);
        if (command == "query")
            return commandQuery(args, out);
        if (command == "delete")
            return commandDelete(args, in, out);
        if (command == "export")
            return commandExport(args, in, out);
        if (command == "import")
            return commandImport(args, out);
        throw UsageError("unknown operation \"" + args[0] + "\"");
    } catch (const UsageError& e) {
        err << "ERROR: Invalid syntax: " << e.what() << ".\nType \"reg /?\" for usage.\n";
    } catch (const std::exception& e) {
        err << "ERROR: " << e.what() << "\n";
    }
    return kFailure;
}
