// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark programs' reading of their own memory.
#include <fstream>
#include <string>

// A figure of /proc/self/status in kB (VmRSS, VmHWM), or -1.
inline long StatusKb(const char *key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::stol(line.substr(k.size()));
    return -1;
}
