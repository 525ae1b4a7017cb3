/*
 * Gives tests a folder of their own and a temporary change of the current folder, both undone by
 * destructors. Write and Listing work below the folder that the TempDir constructor made. The
 * destructors put file system errors into an ignored error_code instead of throwing. Declare a
 * ScopedChdir into a TempDir after it, so that the old current folder is back before the removal.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace imglook::test {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "imglook-XXXXXX").string();
    // mkdtemp replaces the X's in place while creating the folder, so pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken rights away from the folder; without them remove_all could not list or
    // delete its entries.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, std::span<const uint8_t> bytes) const {
    const std::string full = Join(name);
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    return Write(name, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::string> TempDir::Listing() const {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::vector<fs::path> folders{path_};
    while (!folders.empty()) {
        const fs::path folder = folders.back();
        folders.pop_back();
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().lexically_relative(path_).string());
            // symlink_status does not follow links, so a link to a folder is listed but not
            // entered, and a link to a parent cannot cause a loop.
            if (fs::is_directory(fs::symlink_status(entry.path()))) folders.push_back(entry.path());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

ScopedChdir::ScopedChdir(const std::string& folder) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
}

ScopedChdir::~ScopedChdir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace imglook::test
