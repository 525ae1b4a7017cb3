// DCX files (several PCX pages behind a table of their offsets) with the
// built program: under IMGLOOK_MODE=fit each page in turn, with its report,
// a key, its picture and a key; a bad table entry a failure that reads
// nothing outside the file; a default run refuses the file as before and its
// note names the pages and IMGLOOK_MODE=fit.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pcx_writer.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "support/text_count.h"

namespace imglook {
namespace {

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (size_t k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// A DCX file of the pages, its table holding their offsets (or `table` as
// given, when not empty), ended by a 0.
std::vector<uint8_t> Dcx(const std::vector<std::vector<uint8_t>>& pages,
                         std::vector<uint32_t> table = {}) {
    const size_t tableEnd = 4 + 4 * (pages.size() + 1);
    std::vector<uint8_t> file(tableEnd, 0);
    Put32(file, 0, 0x3ADE68B1);
    for (const auto& page : pages) {
        if (table.size() < pages.size()) table.push_back(static_cast<uint32_t>(file.size()));
        file.insert(file.end(), page.begin(), page.end());
    }
    for (size_t i = 0; i < table.size(); ++i) Put32(file, 4 + 4 * i, table[i]);
    return file;
}

// A 256-colour page of 320x200 in one colour index, its 256 colours at its
// own end: entry `index` the colour given, every other black.
std::vector<uint8_t> IndexedPage(uint8_t index, std::array<uint8_t, 3> colour) {
    PcxHeader h = StandardHeader(200);
    h.bitsPerPixel = 8;
    h.colorPlanes = 1;
    h.xMax = 319;
    h.bytesPerLine = 320;
    std::vector<uint8_t> data;
    const std::vector<uint8_t> line(320, index);
    for (int y = 0; y < 200; ++y) EncodeBytes(data, line);
    data.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        for (const uint8_t c : colour) data.push_back(i == index ? c : 0);
    }
    return PcxFileBytes(h, data);
}

// The 16-colour test card of 640x480, the program's own layout.
std::vector<uint8_t> PlanarPage() {
    return PcxFileBytes(StandardHeader(480), EncodePlanes(TestCard(480)));
}

struct DcxRun {
    int status = -1;
    std::string out, err;
    test::RgbImage snapshot;
};

DcxRun Start(const test::TempDir& dir, const std::vector<uint8_t>& file, const std::string& mode,
             int keys, const std::string& name = "pages.dcx") {
    dir.Write(name, file);
    dir.Write("keys", std::string(static_cast<size_t>(keys), 'k'));
    DcxRun r;
    r.status = Shell(
        "cd '" + dir.path() +
        "' && rm -f snap.png && env -i PATH=/usr/bin:/bin IMGLOOK_MODE=" + mode +
        " IMGLOOK_DISPLAY=none IMGLOOK_SNAPSHOT=snap.png setsid timeout 20 '" IMGLOOK_BINARY "' " +
        name + " <keys >out.txt 2>err.txt");
    r.out = test::ReadText(dir.Join("out.txt"));
    r.err = test::ReadText(dir.Join("err.txt"));
    r.snapshot = test::ReadPng(dir.Join("snap.png"));
    return r;
}

// With 2k + 1 keys the run ends at page k's picture, its snapshot the last.
TEST(DcxFiles, FitShowsEachPageInTurn) {
    const test::TempDir dir;
    const std::vector<uint8_t> file =
        Dcx({IndexedPage(7, {255, 0, 0}), PlanarPage(), IndexedPage(9, {0, 0, 252})});
    struct Page {
        int width, height;
        std::array<uint8_t, 3> topLeft;  // each page's own 256 colours; none for 16
    };
    const Page pages[] = {{320, 200, {255, 0, 0}}, {640, 480, {}}, {320, 200, {0, 0, 255}}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const DcxRun r = Start(dir, file, "fit", 2 * k + 1);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(test::CountOf(r.out, "File: PAGES.DCX"), static_cast<size_t>(k + 1)) << r.out;
        EXPECT_EQ(test::CountOf(r.out, "Hit a key to display the file...."),
                  static_cast<size_t>(k + 1));
        ASSERT_EQ(r.snapshot.width, pages[k].width);
        ASSERT_EQ(r.snapshot.height, pages[k].height);
        if (k == 1) continue;
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(r.snapshot.rgb[c], pages[k].topLeft[c]);
    }
    const DcxRun all = Start(dir, file, "fit", 6);
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(test::CountOf(all.out, "File: PAGES.DCX"), 3u);
}

// Whether every pixel from (x, y) on, row after row, is black.
bool BlackFrom(const test::RgbImage& image, int x, int y) {
    const auto from = static_cast<size_t>(3 * (y * image.width + x));
    if (from > image.rgb.size()) return false;
    return std::all_of(image.rgb.begin() + static_cast<long>(from), image.rgb.end(),
                       [](uint8_t c) { return c == 0; });
}

// A page whose data ends early reads as a PCX file of the page's length: the
// data stops at the page's end, and the rest of the picture is colour 0 (black
// in each of these), not the next page's header and data.
TEST(DcxFiles, APageEndsWhereTheNextBegins) {
    const test::TempDir dir;
    IndexedPicture card = TestCard(480);
    card.height = 240;
    card.pixels.resize(640 * 240);
    PcxHeader raw = StandardHeader(200);
    raw.encoding = 0;
    raw.bitsPerPixel = 8;
    raw.colorPlanes = 1;
    raw.xMax = 319;
    raw.bytesPerLine = 320;
    std::vector<uint8_t> rawData(100 * 320 + 160);
    for (size_t i = 0; i < rawData.size(); ++i) rawData[i] = static_cast<uint8_t>(100 + i % 150);
    // Parts of 40 bytes for lines of 640 pixels: the fit decoder takes no
    // such file, the 640x480 mode's decoder does.
    PcxHeader narrow = StandardHeader(480);
    narrow.bytesPerLine = 40;
    std::vector<uint8_t> narrowData;
    for (int y = 0; y < 240; ++y) {
        std::vector<uint8_t> line(160);
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = static_cast<uint8_t>(static_cast<size_t>(y) + 3 * i);
        EncodeBytes(narrowData, line);
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> page;
        int blackX, blackY;  // where the page's data ends
    };
    const Case cases[] = {
        {"16 colours, encoded, ending after line 239",
         PcxFileBytes(StandardHeader(480), EncodePlanes(card)), 0, 240},
        {"256 colours, raw, ending inside line 100", PcxFileBytes(raw, rawData), 160, 100},
        {"16 colours in parts of 40 bytes, ending after line 239", PcxFileBytes(narrow, narrowData),
         0, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DcxRun alone = Start(dir, c.page, "fit", 1, "page.pcx");
        ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
        ASSERT_GT(alone.snapshot.width, 0);
        EXPECT_FALSE(BlackFrom(alone.snapshot, 0, 0)) << "the data shows";
        EXPECT_TRUE(BlackFrom(alone.snapshot, c.blackX, c.blackY));
        const DcxRun r = Start(dir, Dcx({c.page, IndexedPage(7, {255, 0, 0})}), "fit", 1);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(test::CountOf(r.out, "File: PAGES.DCX"), 1u) << r.out;
        ASSERT_EQ(r.snapshot.width, alone.snapshot.width);
        ASSERT_EQ(r.snapshot.height, alone.snapshot.height);
        EXPECT_TRUE(r.snapshot.rgb == alone.snapshot.rgb) << "the page as a file of its length";
        EXPECT_TRUE(BlackFrom(r.snapshot, c.blackX, c.blackY)) << "no byte of the next page";
    }
}

TEST(DcxFiles, ABadTableEntryIsAFailure) {
    const test::TempDir dir;
    const std::vector<uint8_t> good = Dcx({IndexedPage(7, {255, 0, 0}), PlanarPage()});
    const auto size = static_cast<uint32_t>(good.size());
    struct Case {
        const char* what;
        std::vector<uint32_t> table;
        int pagesShown;
    };
    const Case cases[] = {
        {"beyond the file's end", {size + 1000}, 0},
        {"a header that the file's end cuts", {16, size - 100}, 1},
        {"inside the table", {16, 4}, 1},
        {"far beyond what a position reaches", {0xFFFFFF00u}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DcxRun r =
            Start(dir, Dcx({IndexedPage(7, {255, 0, 0}), PlanarPage()}, c.table), "fit", 8);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("Bad record number"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("imglook: Bad record number"), std::string::npos) << r.err;
        EXPECT_EQ(test::CountOf(r.out, "File: PAGES.DCX"), static_cast<size_t>(c.pagesShown));
    }
}

TEST(DcxFiles, ADefaultRunRefusesItAndNamesThePages) {
    const test::TempDir dir;
    const std::vector<uint8_t> file = Dcx({IndexedPage(7, {255, 0, 0}), PlanarPage()});
    for (const std::string mode : {"header", "350", "480"}) {
        SCOPED_TRACE(mode);
        const DcxRun r = Start(dir, file, mode, 2);
        EXPECT_EQ(r.status, 2) << "not a PCX file";
        EXPECT_NE(r.out.find("This is not a PCX file!"), std::string::npos);
        EXPECT_EQ(r.out.find("File:"), std::string::npos);
        // One line on standard error; a default run's says what the file is.
        const std::string why =
            mode == "header"
                ? " (it is a DCX file of 2 pages, not a PCX file; IMGLOOK_MODE=fit shows each "
                  "page in turn)"
                : "";
        EXPECT_EQ(r.err, "imglook: This is not a PCX file: pages.dcx" + why + "\n");
    }
}

}  // namespace
}  // namespace imglook
