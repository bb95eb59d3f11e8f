#pragma once
// rvlnTextDomains: the contact manager's start-up step of the translation layer: its own texts live in the domain
// "rolvane", the run-time library's texts in "delphi". Called once by the server when it is loaded, before any
// window exists. Depends on the foundation's translation facade only.

namespace rvln {

void initTextDomains();

} // namespace rvln
