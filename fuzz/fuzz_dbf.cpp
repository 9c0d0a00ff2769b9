// Feeds arbitrary bytes, as a table file, to the DBF reader and then walks what it accepted: every
// field of every record, the statement index, a filter and a seek. Anything the reader accepts must
// be safe to use; anything it refuses must be refused with an error naming the file. Character
// fields go through the CP949 conversion as the program shows them.
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/StoreError.h"
#include "store/WorkArea.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

int ScratchFd()
{
    static const int fd = [] {
        const int created = memfd_create("fuzz_dbf", MFD_CLOEXEC);
        if (created < 0)
            std::abort();
        return created;
    }();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = ScratchFd();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();

    store::OpenFault fault;
    std::string error;
    auto area = store::WorkArea::Open(path, store::OpenMode::ReadOnly, store::IndexKind::Cdx, fault, error);
    if (!area) {
        if (error.find(path) == std::string::npos)
            std::abort();
        return 0;
    }
    const int fields = static_cast<int>(area->Fields().size());
    bool firstRecord = true;
    for (area->GoTop(); !area->Eof(); area->Skip(1)) {
        for (int f = 0; f < fields; ++f) {
            const std::string text = area->GetString(f);
            std::string codecFault;
            const auto strict = cp949::ToUtf8(text, &codecFault);
            const std::string lossy = cp949::ToUtf8Lossy(text);
            if (strict ? *strict != lossy : codecFault.find("offset") == std::string::npos)
                std::abort();
            // Numbers are read from numeric fields as the program does; the refusal of a text that
            // is no number (an exception, slow under the sanitizers) is taken once per input.
            const char type = area->Fields()[static_cast<std::size_t>(f)].type;
            if (type != 'N' && type != 'F' && !firstRecord)
                continue;
            try {
                (void)area->GetNumber(f);
            } catch (const store::StoreError&) {
            }
        }
        firstRecord = false;
    }
    if (area->CreateTag(store::kTagPS, store::kKeyPS, error)) {
        (void)area->SetFilter("F_PART=\"U1\"", error);
        (void)area->Count();
        (void)area->Seek("U1");
        area->GoBottom();
        area->Skip(-3);
    }
    area->Close();
    return 0;
}
