/// @file
/// Rendering of wide XML nodes as XML text that means what the nodes hold.
///
/// `XMLNode::toString` writes texts and attribute values as they are, so a
/// text holding "<" or "&" renders as markup. `toEscapedString` writes the same
/// lines with texts and values escaped, and with the characters that parsing
/// would fold or drop written as character references, so that the parser
/// with `Parser::Options::decodeEntities` reads the rendering back to the same
/// text. The result is a new string that the caller owns; the node is only
/// read.
///
/// Threads: any thread may render a node while no thread changes it; several
/// threads may render the same node at once.
#pragma once

#include <orvan/Export.h>
#include <orvan/widexml/XMLNode.h>

#include <string>

namespace rq {

/// The node and its subtree in the lines and indentation of `toString`, with
/// every text and element attribute value escaped: &, <, > and the double
/// quote as "&amp;", "&lt;", "&gt;" and "&quot;"; tab, line feed and carriage
/// return as "&#9;", "&#10;" and "&#13;"; in a text, a leading blank and every
/// other blank of a run as "&#32;". Other characters, those that no XML reference can stand
/// for included, are written as they are. Names, declarations (whose values
/// parsing takes as written) and comments ("<!---->") are written as
/// `toString` writes them. Texts and elements of classes derived from
/// `XMLText` and `XMLElement` are written from their fields; other node
/// classes through their `toString`.
///
/// Parsed again with `decodeEntities` (from the text, or from a file written
/// as UTF-8 and loaded with `utf8`), with the options of the first parse and
/// an indentation of white space, it gives the same elements, attributes and
/// texts, except for what the layout's line ends add: a text that does not
/// end with a blank, or is a single blank, may gain one at its end, and texts
/// that follow one another (a text beside a CDATA section) come back as one
/// text, joined with that blank. An empty text leaves no node.
ORVAN_API std::wstring toEscapedString(const XMLNode& node, const std::wstring& indentation);

}  // namespace rq
