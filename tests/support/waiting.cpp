/*
 * Polls for a file in steps of 20 ms.
 */
#include "support/waiting.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace imglook::test {

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool WaitForFile(const std::string& path, int timeoutMs) {
    // Only the sleeps count as waited time; a timeout of 0 returns false without looking.
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (std::filesystem::exists(path)) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace imglook::test
