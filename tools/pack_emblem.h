// Logo blocks (tools/pack_emblem.cpp): the project's own emblem, blocks made
// from a text drawing, and the check of a block file given to the builder.
#pragma once

#include <string>
#include <string_view>

namespace vuex::pack {

// Logo blocks in the EMBLEM.ADD format: length, text length T, glyph count G,
// G records of a code byte and 16 bitmap bytes, then the T text bytes.
std::string defaultLogoBlock();
std::string defaultEmblemDrawing();
std::string logoBlockFromDrawing(std::string_view drawing);  // throws PackError
void checkLogoBlock(std::string_view block);                  // throws PackError

}  // namespace vuex::pack
