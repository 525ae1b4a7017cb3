// Base64 (RFC 4648, padded), in which kitty and iTerm2 take their pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imglook {

std::string Base64(const std::vector<uint8_t>& bytes);

}  // namespace imglook
