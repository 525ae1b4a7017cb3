// The environment of every run a test starts: a small base and what the case
// adds, nothing of the caller's terminal, multiplexer, locale or settings.
#pragma once

#include <string>
#include <vector>

namespace imglook::test {

// The base, NAME=VALUE: the caller's PATH and HOME, which find the tools and
// the user's files; a UTF-8 locale (LC_ALL=C.UTF-8) and a plain xterm
// (TERM=xterm); and the scratch folder's and the sanitizers' settings where
// the caller has them, which configure the checks rather than the run. Each
// NAME=VALUE of added takes the place of the base's own NAME; a NAME alone
// takes the variable out.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& added);

// The entries as the null-ended array that exec takes, valid while they are.
std::vector<char*> ExecArray(std::vector<std::string>& entries);

// Replaces the test process's own environment by the base: the shell
// commands it starts, and what the platform reads in process, see that.
void UseBaseEnvironment();

}  // namespace imglook::test
