// A file written in place of another through a new file beside it, where
// another program's file may already stand under the new file's name.
#include "platform/os/replace_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace imglook {
namespace {

constexpr int kAttempts = 100;  // the names a replacement tries, one after another

// The name that the new file beside the replaced one takes at an attempt, in
// this process.
std::string PartialName(int attempt) {
    return ".imglook-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

const std::string kPicture = "the whole new picture";
const std::string kOld = "the old picture";
const std::string kOther = "another program's file, longer than the new picture";

std::span<const uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(ReplaceFile, ANameAlreadyTakenIsPassedOverAndLeftAsItWas) {
    for (const bool oldFile : {false, true}) {
        SCOPED_TRACE(oldFile ? "replacing an old file" : "a new name");
        test::TempDir dir;
        if (oldFile) dir.Write("snap.png", kOld);
        std::vector<std::string> expected{"snap.png"};
        for (int attempt = 0; attempt < 2; ++attempt) {
            dir.Write(PartialName(attempt), kOther);
            expected.push_back(PartialName(attempt));
        }
        std::string reason;
        EXPECT_TRUE(ReplaceFile(dir.Join("snap.png"), BytesOf(kPicture), {}, reason)) << reason;
        EXPECT_EQ(reason, "");
        EXPECT_EQ(test::ReadText(dir.Join("snap.png")), kPicture);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(test::ReadText(dir.Join(PartialName(attempt))), kOther) << attempt;
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.Listing(), expected) << "nothing else left beside it";
    }
}

TEST(ReplaceFile, WhenEveryNameIsTakenNothingIsWritten) {
    test::TempDir dir;
    dir.Write("snap.png", kOld);
    for (int attempt = 0; attempt < kAttempts; ++attempt) dir.Write(PartialName(attempt), kOther);
    std::string reason;
    EXPECT_FALSE(ReplaceFile(dir.Join("snap.png"), BytesOf(kPicture), {}, reason));
    EXPECT_EQ(reason, std::strerror(EEXIST));
    EXPECT_EQ(test::ReadText(dir.Join("snap.png")), kOld);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        EXPECT_EQ(test::ReadText(dir.Join(PartialName(attempt))), kOther) << attempt;
    }
    EXPECT_EQ(dir.Listing().size(), size_t{kAttempts + 1}) << "nothing else left beside it";
}

}  // namespace
}  // namespace imglook
