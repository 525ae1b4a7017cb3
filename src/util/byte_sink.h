// Where bytes go as they are made, for a maker that hands them on piece by
// piece: the terminal takes the first while the rest are being made.
#pragma once

#include <string_view>

namespace imglook {

using ByteSink = void (*)(std::string_view bytes);

}  // namespace imglook
