// A fresh folder for one test's files, removed with everything in it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace imglook::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string Join(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file below the folder and returns its full path.
    std::string Write(const std::string& name, std::span<const uint8_t> bytes) const;
    std::string Write(const std::string& name, const std::string& bytes) const;
    // The names in the folder and below it, sorted.
    std::vector<std::string> Listing() const;

  private:
    std::string path_;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadText(const std::string& path);

// Makes the current folder another one for the lifetime of the object.
class ScopedChdir {
  public:
    explicit ScopedChdir(const std::string& folder);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

  private:
    std::string previous_;
};

}  // namespace imglook::test
