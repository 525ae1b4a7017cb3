// The file name from the command line.
#pragma once

#include <string>
#include <string_view>

namespace imglook {

// The tail without leading blanks, up to a carriage return or NUL, with a to z
// capitalised. Inner and trailing blanks stay part of the name.
std::string CommandTailName(std::string_view tail);

// The file name of this run.
std::string CommandTail();

}  // namespace imglook
