/*
 * Feeds the text to a single Expat parser piece by piece and turns its first error into a message
 * with its place, while running out of memory is thrown instead.
 */
#include "platform/sheet/xml_check.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>

namespace platform::sheet {

std::optional<std::string> xmlFault(std::string_view text) {
  const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                       XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  // The parser takes its text in pieces whose size fits an int.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  std::size_t at = 0;
  // Runs once even for empty text, so that the parser still gets its final call and reports the
  // missing root element.
  do {
    const std::size_t size = std::min(kPiece, text.size() - at);
    const bool last = at + size == text.size();
    if (XML_Parse(parser.get(), text.data() + at, static_cast<int>(size), last) ==
        XML_STATUS_ERROR) {
      const XML_Error error = XML_GetErrorCode(parser.get());
      if (error == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
      // Expat counts lines from 1 but columns from 0, so only the column is raised by one.
      return std::string(XML_ErrorString(error)) + " at line " +
             std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
             std::to_string(XML_GetCurrentColumnNumber(parser.get()) + 1);
    }
    at += size;
  } while (at < text.size());
  return std::nullopt;
}

}  // namespace platform::sheet
