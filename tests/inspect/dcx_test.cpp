// DCX files (several PCX pages behind a table of their offsets) with the
// built program: under IMGLOOK_MODE=fit each page in turn, with its report,
// a key, its picture and a key; a bad table entry a failure that reads
// nothing outside the file; a default run refuses the file as before and its
// note names the pages and IMGLOOK_MODE=fit.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pcx_writer.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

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
             int keys) {
    dir.Write("pages.dcx", file);
    dir.Write("keys", std::string(static_cast<size_t>(keys), 'k'));
    DcxRun r;
    r.status =
        Shell("cd '" + dir.path() +
              "' && rm -f snap.png && env -i PATH=/usr/bin:/bin IMGLOOK_MODE=" + mode +
              " IMGLOOK_DISPLAY=none IMGLOOK_SNAPSHOT=snap.png setsid timeout 20 '" IMGLOOK_BINARY
              "' pages.dcx <keys >out.txt 2>err.txt");
    r.out = test::ReadText(dir.Join("out.txt"));
    r.err = test::ReadText(dir.Join("err.txt"));
    r.snapshot = test::ReadPng(dir.Join("snap.png"));
    return r;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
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
        EXPECT_EQ(Count(r.out, "File: PAGES.DCX"), static_cast<size_t>(k + 1)) << r.out;
        EXPECT_EQ(Count(r.out, "Hit a key to display the file...."), static_cast<size_t>(k + 1));
        ASSERT_EQ(r.snapshot.width, pages[k].width);
        ASSERT_EQ(r.snapshot.height, pages[k].height);
        if (k == 1) continue;
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(r.snapshot.rgb[c], pages[k].topLeft[c]);
    }
    const DcxRun all = Start(dir, file, "fit", 6);
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(Count(all.out, "File: PAGES.DCX"), 3u);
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
        EXPECT_EQ(Count(r.out, "File: PAGES.DCX"), static_cast<size_t>(c.pagesShown));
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
        const bool noted =
            r.err.find(
                "imglook: note: pages.dcx is a DCX file of 2 pages, not a "
                "PCX file; IMGLOOK_MODE=fit shows each page in turn") != std::string::npos;
        EXPECT_EQ(noted, mode == "header") << r.err;
    }
}

}  // namespace
}  // namespace imglook
