#pragma once
// The reg command-line tool: add, query, delete, export and import registry keys and values from scripts, the
// demo and tests, shaped like the Windows tool of the same name. Built on the registry stand-in (RegKey,
// RegFile); no Qt.
//
//   reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]
//   reg query KEY [/v NAME | /ve] [/s]
//   reg delete KEY [/v NAME | /ve | /va] [/f]
//   reg export KEY FILE [/y]
//   reg import FILE
//
// Options may start with "/" or "-" and ignore case. Without /f (or /y) a change that replaces or deletes
// something asks on the input stream and reads "yes"/"y"; anything else, or no input, cancels. Exit code 0 on
// success, 1 with an "ERROR: ..." line on the error stream otherwise.

#include <iosfwd>
#include <string>
#include <vector>

int runRegTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
