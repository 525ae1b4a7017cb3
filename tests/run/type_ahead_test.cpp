// The built program under a pseudo-terminal: keys typed or pasted while the
// run cannot take them are kept only up to the keyboard's buffer.
#include "run/terminal_run.h"

namespace imglook {
namespace {

// Waits until the program has put the terminal into raw mode (no echo);
// false after timeoutMs.
bool AwaitRawMode(PtySession& s, int timeoutMs = 5000) {
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        if ((s.Settings().c_lflag & ECHO) == 0) return true;
        Sleep(10);
    }
    return false;
}

// A run of a FIFO whose writer stays silent while bytes keys are pasted into
// the terminal, then delivers the start of the test card and goes; the run's
// peak memory in KiB. The keys kept end both waits.
long PeakMemoryOfAPastedWait(const TempDir& dir, size_t bytes) {
    const std::string fifo = dir.Join("fifo.pcx");
    std::filesystem::remove(fifo);
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    PtyOptions o;
    o.args = {"fifo.pcx"};
    o.workingDir = dir.path();
    o.extraEnv = {"IMGLOOK_DISPLAY=symbols", "COLORTERM=truecolor"};
    PtySession s(o);
    EXPECT_TRUE(AwaitRawMode(s)) << "raw mode";
    // The run reads the keyboard while it waits for the FIFO: the terminal
    // takes all of the paste but its own buffer's worth. Made once the
    // program runs, so that the memory it had before its start holds none.
    s.Send(std::string(bytes, 'k'));
    std::vector<uint8_t> start = TestCardFile(480);
    start.resize(4096);
    EXPECT_EQ(write(writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    close(writer);
    EXPECT_TRUE(s.WaitFor(kPictureEnd80x25, 20000)) << "the picture, after a kept key";
    EXPECT_EQ(ExitCode(s.Wait(20000)), 0) << "the second kept key ends the run";
    return s.PeakMemoryKb();
}

TEST(TypeAhead, KeptUpToTheKeyboardsBufferWhileAFifoIsSilent) {
    const TempDir dir;
    const long few = PeakMemoryOfAPastedWait(dir, 2);
    const long paste = PeakMemoryOfAPastedWait(dir, 32 << 20);
    EXPECT_GT(few, 0);
    EXPECT_LT(paste - few, 4 * 1024) << "KiB more for 32 MiB pasted than for two keys";
}

}  // namespace
}  // namespace imglook
