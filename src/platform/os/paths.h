// Names of files, as paths.
#pragma once

#include <string>

namespace imglook {

// The folder that holds path: "." for a bare name.
std::string FolderOf(const std::string& path);

// The name of path in its folder: what follows the last slash (empty when the
// path ends with one).
std::string NameInFolder(const std::string& path);

}  // namespace imglook
