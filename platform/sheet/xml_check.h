#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::sheet {

// Whether `text` is a well-formed XML 1.0 document by the standard's rules, checked by a
// parser that is not ours and holds to them all (characters, names, references, nesting):
// nothing where it is, or what is wrong and where, as "not well-formed (invalid token) at
// line 1, column 5".
std::optional<std::string> xmlFault(std::string_view text);

}  // namespace platform::sheet
