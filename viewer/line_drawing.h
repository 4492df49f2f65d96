// Box-drawing and block glyphs on terminals that cannot show Unicode: the
// letter of the VT100 line-drawing set that stands for each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vuex {

// The line-drawing letter ("q" horizontal line, "l" upper left corner, "a"
// shade, "0" full block, ...) for a glyph; double and mixed lines take the
// single line of the same shape. None when no letter fits.
std::optional<char> lineDrawingLetter(char32_t glyph);

// The ASCII stand-in for a line-drawing letter on a terminal whose set lacks
// it ("+" for corners and crossings, "-", "|", "#" for a block, ...).
char lineDrawingStandIn(char letter);

// What a terminal shows for a line-drawing letter, given its description's
// acsc pairs (letter, then the byte that draws it in the line-drawing set):
// that byte between enter and exit, or the stand-in.
std::string lineDrawingOutput(char letter, std::string_view acsc, std::string_view enter, std::string_view exit);

}  // namespace vuex
