#pragma once

// Helpers of the tests that write files: what a folder holds, and a file size limit that only a
// child process feels.

#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kavrel::testing {

// The names in folder, sorted.
inline std::vector<std::string> names_in(const TempDir& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
// Runs body in a child process whose files may not grow past limit bytes, with SIGXFSZ ignored
// so that a write past it fails with EFBIG, as on a full disk, instead of ending the process.
// What body returns comes back through a pipe; the limit never reaches the test process.
inline std::string with_file_size_limit(rlim_t limit, const std::function<std::string()>& body)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        ::close(ends[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limits { limit, limit };
        std::string result = setrlimit(RLIMIT_FSIZE, &limits) == 0 ? body() : "no limit";
        const char* at = result.data();
        for (std::size_t left = result.size(); left > 0;) {
            const ssize_t count = ::write(ends[1], at, left);
            if (count <= 0)
                break;
            at += count;
            left -= static_cast<std::size_t>(count);
        }
        _exit(0);
    }
    ::close(ends[1]);
    std::string result;
    char piece[512];
    for (ssize_t count; (count = ::read(ends[0], piece, sizeof piece)) > 0;)
        result.append(piece, static_cast<std::size_t>(count));
    ::close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return result;
}
#endif

} // namespace kavrel::testing
