// Feeds arbitrary bytes, as a BID.MEM, to both readers. Besides crashes, hangs and sanitizer
// findings it checks that they agree: on a file the strict reader accepts, the tolerant lookup of
// every name gives the value of the first variable of that name. Text values go through the CP949
// conversion as the program shows them.
#include "store/Cp949.h"
#include "store/MemFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The input lives in an anonymous memory file, reached by path like any BID.MEM: nothing is left
// on disk however the fuzzer ends.
int ScratchFd()
{
    static const int fd = [] {
        const int created = memfd_create("fuzz_memfile", MFD_CLOEXEC);
        if (created < 0)
            std::abort();
        return created;
    }();
    return fd;
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = ScratchFd();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (ftruncate(fd, 0) != 0 ||
        (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();

    std::vector<store::MemVar> vars;
    std::string error;
    const bool ok = store::ReadMemFile(path, vars, error);
    if (!ok && error.find(path) == std::string::npos)
        std::abort(); // a fault must name the file

    for (const char* name : {"CMN_DESC", "cmn_ipmt", "CMN_TYPE"})
        (void)store::ReadMemVar(path, name);

    for (const store::MemVar& var : vars) {
        std::string fault;
        const auto strict = cp949::ToUtf8(var.value, &fault);
        if (strict ? *strict != cp949::ToUtf8Lossy(var.value) : fault.find("offset") == std::string::npos)
            std::abort();
    }

    if (ok) {
        for (std::size_t i = 0; i < vars.size(); ++i) {
            bool first = true;
            for (std::size_t j = 0; j < i && first; ++j)
                first = !SameName(vars[j].name, vars[i].name);
            if (first && store::ReadMemVar(path, vars[i].name) != vars[i].value)
                std::abort();
        }
    }
    (void)store::MemValuesForRewrite(path);
    return 0;
}
