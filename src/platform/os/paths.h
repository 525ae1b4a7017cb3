// Names of files, as paths.
#pragma once

#include <string>

namespace imglook {

// The folder that holds path: "." for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace imglook
