#include "platform/os/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace imglook {
namespace {

// A non-blocking pipe whose buffer is full.
struct FullPipe {
    int fds[2] = {-1, -1};
    FullPipe() {
        EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0);
        const std::string block(4096, 'x');
        while (write(fds[1], block.data(), block.size()) > 0) {
        }
    }
    ~FullPipe() {
        close(fds[0]);
        close(fds[1]);
    }
};

TEST(WriteAll, AFullDescriptorIsWaitedForOnlyAsLongAsTheStallLimit) {
    {
        FullPipe p;
        EXPECT_FALSE(WriteAll(p.fds[1], "more", 0)) << "0 waits not at all";
        EXPECT_FALSE(WriteAll(p.fds[1], "more", 50)) << "nobody reads: given up";
    }
    {
        // A reader that drains it: everything gets in, however often the
        // pipe fills again meanwhile.
        FullPipe p;
        std::thread reader([&p] {
            char buffer[65536];
            for (int i = 0; i < 200; ++i) {
                if (read(p.fds[0], buffer, sizeof buffer) <= 0) usleep(1000);
            }
        });
        EXPECT_TRUE(WriteAll(p.fds[1], std::string(1 << 18, 'y'), 2000));
        reader.join();
    }
}

}  // namespace
}  // namespace imglook
