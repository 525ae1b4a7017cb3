// Waiting in tests for what another process does.
#pragma once

#include <string>

namespace imglook::test {

void Sleep(int ms);

// True once the file exists; false after timeoutMs.
bool WaitForFile(const std::string& path, int timeoutMs = 5000);

}  // namespace imglook::test
