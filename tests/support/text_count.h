// Counting in what a run wrote.
#pragma once

#include <cstddef>
#include <string_view>

namespace imglook::test {

// How many times part stands in text, overlapping ones counted too.
inline size_t CountOf(std::string_view text, std::string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace imglook::test
