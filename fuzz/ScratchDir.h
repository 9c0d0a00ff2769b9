#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

// A directory of this process for the writer targets, which replace files by rename and so need a
// real directory; it lives in memory (/dev/shm) where there is one and is used over and over.
inline const std::string& ScratchDir()
{
    // Never destroyed: the clean-up at exit still needs the name.
    static const std::string& dir = *new std::string([] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/bidfuzz-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::system(("rm -rf '" + ScratchDir() + "'").c_str()); });
        return pattern;
    }());
    return dir;
}
