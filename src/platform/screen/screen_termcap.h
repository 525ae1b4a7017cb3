// What GNU screen says of the terminal it passes on: the TERMCAP it sets in
// its windows' environment, whose Co# is how many colours it passes on
// (those of the terminal outside, as screen found them).
#pragma once

#include <string_view>

namespace imglook {

// The Co# number of a termcap entry; 0 when it has none (or a malformed
// one).
int TermcapColours(std::string_view termcap);

}  // namespace imglook
