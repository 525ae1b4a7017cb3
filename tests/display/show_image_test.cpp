// The display run of the built program with no terminal: the snapshot holds
// the exact picture, replaces an old file whole or leaves it as it was.
#include <png.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "pcx_writer.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using test::TempDir;

struct Headless {
    int exitCode;  // 128 + the signal when a signal ended it
    std::string output;
    std::string errors;
};

// Reads bytes unchanged, as the tests look for \r\n in the output. A file that cannot be opened
// gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program in dir with standard input, output and error redirected to
// files of their own and no controlling terminal; prefix comes before it on
// the shell's command line (shell settings, NAME=VALUE). A run that has not
// ended after 20 s is stopped.
Headless RunHeadless(const TempDir& dir, const std::string& file, const std::string& keys,
                     const std::string& snapshot, const std::string& prefix = "") {
    // The streams get a folder apart from dir, so that Contents(dir) sees just what the program
    // itself leaves there.
    const TempDir streams;
    const std::string keysFile = streams.Write("keys", keys);
    const std::string out = streams.Join("out"), err = streams.Join("err");
    // The shell changes to dir first, so a relative snapshot name is taken from there. The prefix
    // stands right before the variable settings, so it may hold more settings or a command that
    // ends in &&. Names go in single quotes and so must not contain one.
    const std::string command = "cd '" + dir.path() + "' && " + prefix +
                                " IMGLOOK_DISPLAY=none IMGLOOK_SNAPSHOT='" + snapshot +
                                "' setsid timeout 20 '" IMGLOOK_BINARY "' '" + file + "' <'" +
                                keysFile + "' >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // The shell reports a command ended by signal 15 as exit status 143; if the signal ended the
    // shell's own process, the second branch adds the 128. Both ways give the same code, and -1
    // stands for anything else.
    const int code = WIFEXITED(status)     ? WEXITSTATUS(status)
                     : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                           : -1;
    return {code, Slurp(out), Slurp(err)};
}

// The colours of each pixel through a colour map.
std::vector<uint8_t> ColoursOf(const IndexedPicture& picture,
                               const std::array<uint8_t, 48>& map = StandardColorMap()) {
    std::vector<uint8_t> rgb;
    for (const uint8_t index : picture.pixels) {
        for (int c = 0; c < 3; ++c) rgb.push_back(map[index * 3 + static_cast<size_t>(c)]);
    }
    return rgb;
}

TEST(ShowImage, SnapshotIsTheDrawnPicture) {
    // The snapshot is the picture as drawn, 4-bit indexed in the colours
    // shown; a file the display refuses writes none.
    std::array<uint8_t, 48> redZero = StandardColorMap();
    redZero[0] = 255;  // entry 0 red
    PcxHeader cut = StandardHeader(480);
    std::copy(redZero.begin(), redZero.end(), cut.colorMap.begin());
    PcxHeader odd = StandardHeader(480);
    odd.vRes = 400;
    IndexedPicture colourZero = TestCard(480);
    std::fill(colourZero.pixels.begin(), colourZero.pixels.end(), uint8_t{0});
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string keys;
        int height;  // 0: no snapshot
        std::vector<uint8_t> rgb;
        std::array<uint8_t, 48> palette;
        std::string outputEnd;
    };
    const std::string prompt = "Hit a key to display the file....\r\n";
    const Case cases[] = {
        {"640x480", TestCardFile(480), "ab", 480, ColoursOf(TestCard(480)), StandardColorMap(),
         prompt},
        {"640x350", TestCardFile(350), "ab", 350, ColoursOf(TestCard(350)), StandardColorMap(),
         prompt},
        {"data cut after the header: colour zero", PcxFileBytes(cut, {}), "ab", 480,
         ColoursOf(colourZero, redZero), redZero, prompt},
        {"refused by the display",
         PcxFileBytes(odd, EncodePlanes(TestCard(480))),
         "a",
         0,
         {},
         {},
         prompt + "This file can not be displayed.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("picture.pcx", c.file);
        const std::string png = dir.Join("snap.png");
        const Headless run = RunHeadless(dir, "picture.pcx", c.keys, png);
        EXPECT_EQ(run.exitCode, c.height == 0 ? 3 : 0) << run.errors;
        EXPECT_TRUE(run.output.ends_with(c.outputEnd)) << run.output;
        if (c.height == 0) {
            EXPECT_TRUE(run.errors.starts_with(
                "imglook: This file can not be displayed: picture.pcx (it has the vertical "
                "resolution 400, which names no display mode; IMGLOOK_MODE=fit shows the picture "
                "it holds)\n"))
                << run.errors;
            EXPECT_FALSE(std::filesystem::exists(png));
            continue;
        }
        const test::RgbImage image = test::ReadPng(png);
        EXPECT_EQ(image.width, 640);
        EXPECT_EQ(image.height, c.height);
        EXPECT_TRUE(image.rgb == c.rgb);
        const test::PngFormat format = test::ReadPngFormat(png);
        EXPECT_EQ(format.bitDepth, 4) << "4-bit indexed";
        EXPECT_EQ(format.colorType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_TRUE(format.palette == std::vector<uint8_t>(c.palette.begin(), c.palette.end()))
            << "the 16 colours as shown";
    }
}

// A file's bytes in a line: their number and a hash of them.
std::string Digest(const std::string& bytes) {
    uint64_t hash = 14695981039346656037u;
    // The cast keeps bytes from 0x80 up positive; as signed chars they would set the upper bits of
    // the hash. The product wraps at 64 bits, as unsigned arithmetic does.
    for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211u;
    return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(hash);
}

// What a folder holds: its names, and for each the kind of file and its
// content (a link's target).
std::string Contents(const TempDir& dir) {
    namespace fs = std::filesystem;
    std::string out;
    for (const std::string& name : dir.Listing()) {
        const fs::path path = dir.Join(name);
        // Looks at the name itself and does not follow a link, so a link put in place of a file,
        // or a file in place of a link, changes the text.
        const fs::file_status status = fs::symlink_status(path);
        out += name + ": ";
        if (fs::is_symlink(status))
            out += "link to " + fs::read_symlink(path).string();
        else if (fs::is_regular_file(status))
            out += Digest(Slurp(path.string()));
        else if (fs::is_fifo(status))
            out += "FIFO";
        else if (fs::is_directory(status))
            out += "folder";
        else
            out += "other";
        out += "\n";
    }
    return out;
}

TEST(ShowImage, SnapshotReplacesTheFileWhole) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        std::string left;  // what stays of the folder beside card.pcx and snap.png
    };
    // Writing over this file without cutting it short would leave some of its bytes behind a
    // smaller picture.
    const std::string longer(100000, 'x');
    for (const Case& c : {
             Case{"no file yet", [](const TempDir&) {}, ""},
             Case{"a longer file", [&](const TempDir& d) { d.Write("snap.png", longer); }, ""},
             Case{"a symbolic link: the link is replaced, never its target",
                  [](const TempDir& d) {
                      // The expected digest of target.txt proves that nothing was written through
                      // the link.
                      d.Write("target.txt", "keep me");
                      ASSERT_EQ(symlink("target.txt", d.Join("snap.png").c_str()), 0);
                  },
                  "target.txt: " + Digest("keep me") + "\n"},
         }) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("card.pcx", TestCardFile(480));
        c.prepare(dir);
        const Headless run = RunHeadless(dir, "card.pcx", "ab", "snap.png");
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        ASSERT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.Join("snap.png"))))
            << "a file, never a link";
        EXPECT_TRUE(test::ReadPng(dir.Join("snap.png")).rgb == ColoursOf(TestCard(480)));
        // The snapshot's own line is taken out, up to and including its line break, because its
        // digest is not known beforehand; its pixels were checked above. Any other name left in
        // the folder, such as a temporary file, makes the comparison fail.
        std::string contents = Contents(dir);
        const size_t snap = contents.find("snap.png: ");
        ASSERT_NE(snap, std::string::npos);
        contents.erase(snap, contents.find('\n', snap) + 1 - snap);
        EXPECT_EQ(contents, "card.pcx: " + Digest(Slurp(dir.Join("card.pcx"))) + "\n" + c.left)
            << "nothing else is left beside";
    }
}

// A small file system of its own, filled up; unmounted at the end. Where no
// file system can be mounted, problem() says why.
class FullDisk {
  public:
    explicit FullDisk(const std::string& folder) : folder_(folder) {
        std::filesystem::create_directory(folder);
        // Mounting takes privileges that an ordinary user or a container often lacks. The caller
        // must look at problem() before it relies on the disk.
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            problem_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        // Written before the filler, while there is still room for it.
        std::ofstream(folder + "/snap.png") << "old picture";
        std::FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
        const std::string block(4096, 'f');
        // Fills the disk in blocks of 4096 until a write fails, after 16 blocks at the most. The
        // flush sends each block to the system at once, so the lack of space shows in this loop
        // and not first at the close.
        while (filler != nullptr &&
               std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        if (filler != nullptr) std::fclose(filler);
    }
    ~FullDisk() {
        // MNT_DETACH takes the mount out of the folder tree even if something still has a file
        // open there.
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    const std::string& problem() const { return problem_; }

  private:
    std::string folder_;
    bool mounted_ = false;
    std::string problem_;
};

TEST(ShowImage, SnapshotThatCannotBeWritten) {
    // The run goes on and ends with status 1, one line says why, and whatever
    // stood at the name is as it was, with nothing left beside it.
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        std::string snapshot;
        const char* reason;
        std::string prefix = "";
        bool fullDisk = false;
        std::string shown = "";  // the name as the line gives it, when not as set
    };
    const auto oldFile = [](const TempDir& d) { d.Write("snap.png", "old picture"); };
    for (const Case& c : {
             Case{"a missing folder", [](const TempDir&) {}, "no/such/folder.png",
                  "No such file or directory"},
             Case{"the picture itself", [](const TempDir&) {}, "card.pcx",
                  "it is the file being shown"},
             Case{"the picture under another name",
                  [](const TempDir& d) {
                      ASSERT_EQ(link(d.Join("card.pcx").c_str(), d.Join("CARD.PCX").c_str()), 0);
                  },
                  "CARD.PCX", "it is the file being shown"},
             Case{"a folder",
                  [](const TempDir& d) { std::filesystem::create_directory(d.Join("sub")); }, "sub",
                  "Is a directory"},
             Case{"a FIFO that nobody reads",
                  [](const TempDir& d) { ASSERT_EQ(mkfifo(d.Join("snap.png").c_str(), 0600), 0); },
                  "snap.png", "not a regular file"},
             Case{"a device", [](const TempDir&) {}, "/dev/null", "not a regular file"},
             Case{"a link to a FIFO",
                  [](const TempDir& d) {
                      ASSERT_EQ(mkfifo(d.Join("fifo").c_str(), 0600), 0);
                      ASSERT_EQ(symlink("fifo", d.Join("snap.png").c_str()), 0);
                  },
                  "snap.png", "not a regular file"},
             Case{"a link to a device, as /dev/stdout is",
                  [](const TempDir& d) {
                      ASSERT_EQ(symlink("/dev/null", d.Join("out.png").c_str()), 0);
                  },
                  "out.png", "not a regular file"},
             Case{"a control character in the name", [](const TempDir&) {}, "no/\x1b[2J.png",
                  "No such file or directory", "", false, "no/?[2J.png"},
             Case{"a bidirectional control in the name", [](const TempDir&) {},
                  "no/x\xe2\x80\xaegnp.png", "No such file or directory", "LC_ALL=C.UTF-8", false,
                  "no/x?gnp.png"},
             Case{"a file size limit", oldFile, "snap.png", "File too large",
                  "ulimit -f 4 && trap '' XFSZ &&"},
             Case{"a full disk", [](const TempDir&) {}, "disk/snap.png", "No space left on device",
                  "", true},
         }) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("card.pcx", TestCardFile(350));
        c.prepare(dir);
        std::optional<FullDisk> disk;
        std::string snapshot = c.snapshot, prefix = c.prefix;
        if (c.fullDisk) {
            disk.emplace(dir.Join("disk"));
            if (!disk->problem().empty()) {
                // Writes that fail as on a full disk stand in for it.
                std::cout << disk->problem() << ": a full disk is simulated\n";
                std::filesystem::create_directory(dir.Join("DISKFULL"));
                dir.Write("DISKFULL/snap.png", "old picture");
                snapshot = "DISKFULL/snap.png";
                prefix =
                    "LD_PRELOAD=" FAILING_WRITE_LIBRARY " ASAN_OPTIONS=verify_asan_link_order=0";
            }
        }
        const std::string before = Contents(dir);
        const Headless run = RunHeadless(dir, "card.pcx", "ab", snapshot, prefix);
        EXPECT_EQ(run.exitCode, 4) << "the run goes on, but ends with status 4";
        EXPECT_EQ(run.errors, "imglook: cannot write snapshot " +
                                  (c.shown.empty() ? snapshot : c.shown) + ": " + c.reason + "\n");
        EXPECT_TRUE(run.output.ends_with("Hit a key to display the file....\r\n"));
        EXPECT_EQ(Contents(dir), before);
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(ShowImage, SnapshotWhoseFolderIsRenamedMeanwhile) {
    // Another process renames the folder once the new file is made there: the
    // snapshot is still written in it, under its new name, and nothing is left
    // beside it, whether the run ends by itself or by a signal.
    struct Case {
        const char* what;
        bool oldFile;
        int signal;  // sent while the new file is written; 0: none
    };
    for (const Case& c : {
             Case{"a new snapshot", false, 0},
             Case{"over an old snapshot", true, 0},
             Case{"a signal meanwhile", true, SIGTERM},
         }) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("card.pcx", TestCardFile(480));
        // A signal comes in a write under SIGNALWRITE.
        const std::string folder = c.signal != 0 ? "MOVEDWRITE/SIGNALWRITE" : "MOVEDWRITE";
        std::filesystem::create_directories(dir.Join(folder));
        if (c.oldFile) dir.Write(folder + "/snap.png", "old picture");
        const Headless run =
            RunHeadless(dir, "card.pcx", "ab", folder + "/snap.png",
                        "ulimit -c 0 && LD_PRELOAD=" FAILING_WRITE_LIBRARY " SIGNAL_IN_WRITE=" +
                            std::to_string(c.signal) + " ASAN_OPTIONS=verify_asan_link_order=0");
        std::string moved = folder;
        moved.replace(0, std::strlen("MOVEDWRITE"), "MOVEDWRITE.moved");
        const std::string snapshot = Slurp(dir.Join(moved + "/snap.png"));
        std::vector<std::string> expected = {"MOVEDWRITE.moved", "MOVEDWRITE.moved/snap.png",
                                             "card.pcx"};
        if (c.signal != 0) {
            expected.insert(expected.begin() + 1, "MOVEDWRITE.moved/SIGNALWRITE");
            expected[2] = "MOVEDWRITE.moved/SIGNALWRITE/snap.png";
            EXPECT_EQ(run.exitCode, 128 + c.signal) << run.errors;
            EXPECT_EQ(snapshot, "old picture") << "the old file stays";
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.errors;
            EXPECT_EQ(run.errors, "");
            EXPECT_TRUE(snapshot.starts_with("\x89PNG")) << "the snapshot in the renamed folder";
        }
        EXPECT_EQ(dir.Listing(), expected) << "nothing left beside it";
    }
}

TEST(ShowImage, SignalWhileTheSnapshotIsWritten) {
    // Half of the new file is written when the signal comes: the old file
    // stays, and the new one goes with the run.
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        TempDir dir;
        dir.Write("card.pcx", TestCardFile(480));
        std::filesystem::create_directory(dir.Join("SIGNALWRITE"));
        dir.Write("SIGNALWRITE/snap.png", "old picture");
        const std::string before = Contents(dir);
        // SIGQUIT writes a core file by default, which could land in the folder and upset the
        // comparison, so ulimit sets the core size to 0. SIGNAL_IN_WRITE hands the signal's number
        // to the preloaded library.
        const Headless run =
            RunHeadless(dir, "card.pcx", "ab", "SIGNALWRITE/snap.png",
                        "ulimit -c 0 && LD_PRELOAD=" FAILING_WRITE_LIBRARY " SIGNAL_IN_WRITE=" +
                            std::to_string(sig) + " ASAN_OPTIONS=verify_asan_link_order=0");
        // The run must end by the signal itself, as 143 for SIGTERM, 129 for SIGHUP and 131 for
        // SIGQUIT, and not with a status of its own after cleaning up.
        EXPECT_EQ(run.exitCode, 128 + sig) << run.errors;
        EXPECT_EQ(Contents(dir), before);
    }
}

}  // namespace
}  // namespace imglook
