// The display run of the built program with no terminal: the snapshot holds
// the exact picture.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pcx_writer.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using test::TempDir;

struct Headless {
    int exitCode;
    std::string output;
    std::string errors;
};

// Runs the program with standard input, output and error redirected and no
// controlling terminal.
Headless RunHeadless(const TempDir& dir, const std::string& file, const std::string& keys,
                     const std::string& snapshot) {
    const std::string keysFile = dir.Write("keys", keys);
    const std::string out = dir.Join("out"), err = dir.Join("err");
    const std::string command = "cd '" + dir.path() +
                                "' && IMGLOOK_DISPLAY=none IMGLOOK_SNAPSHOT='" + snapshot +
                                "' setsid '" IMGLOOK_BINARY "' '" + file + "' <'" + keysFile +
                                "' >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    const auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

std::vector<uint8_t> ColoursOf(const IndexedPicture& picture) {
    const auto map = StandardColorMap();
    std::vector<uint8_t> rgb;
    for (const uint8_t index : picture.pixels) {
        for (int c = 0; c < 3; ++c) rgb.push_back(map[index * 3 + static_cast<size_t>(c)]);
    }
    return rgb;
}

TEST(ShowImage, SnapshotIsTheDrawnPicture) {
    TempDir dir;
    for (const int height : {480, 350}) {
        dir.Write("card.pcx", TestCardFile(height));
        const std::string png = dir.Join("snap.png");
        const Headless run = RunHeadless(dir, "card.pcx", "ab", png);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        const test::RgbImage image = test::ReadPng(png);
        EXPECT_EQ(image.width, 640);
        EXPECT_EQ(image.height, height);
        EXPECT_TRUE(image.rgb == ColoursOf(TestCard(height))) << height;
        std::filesystem::remove(png);
    }
}

TEST(ShowImage, RefusedFileWritesNoSnapshot) {
    TempDir dir;
    PcxHeader h = StandardHeader(480);
    h.vRes = 400;
    dir.Write("odd.pcx", PcxFileBytes(h, EncodePlanes(TestCard(480))));
    const std::string png = dir.Join("snap.png");
    const Headless run = RunHeadless(dir, "odd.pcx", "a", png);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(
        run.output.ends_with("Hit a key to display the file....\r\n"
                             "This file can not be displayed.\r\n"));
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(ShowImage, DataCutAfterTheHeaderShowsColourZero) {
    TempDir dir;
    PcxHeader h = StandardHeader(480);
    h.colorMap[0] = 255;  // entry 0 red
    dir.Write("cut.pcx", PcxFileBytes(h, {}));
    const std::string png = dir.Join("snap.png");
    const Headless run = RunHeadless(dir, "cut.pcx", "ab", png);
    EXPECT_EQ(run.exitCode, 0);
    const test::RgbImage image = test::ReadPng(png);
    ASSERT_EQ(image.rgb.size(), 640u * 480 * 3);
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        ASSERT_EQ(image.rgb[i], 255);
        ASSERT_EQ(image.rgb[i + 1], 0);
        ASSERT_EQ(image.rgb[i + 2], 0);
    }
}

TEST(ShowImage, SnapshotThatCannotBeWritten) {
    TempDir dir;
    dir.Write("card.pcx", TestCardFile(350));
    const Headless run = RunHeadless(dir, "card.pcx", "ab", dir.Join("no/such/folder.png"));
    EXPECT_EQ(run.exitCode, 1) << "the run goes on, but ends with status 1";
    EXPECT_NE(run.errors.find("imglook: cannot write snapshot"), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1);
    EXPECT_TRUE(run.output.ends_with("Hit a key to display the file....\r\n"));
}

}  // namespace
}  // namespace imglook
