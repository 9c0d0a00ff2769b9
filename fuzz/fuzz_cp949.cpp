// Feeds arbitrary bytes to the CP949 codec and checks its promises: the strict and lossy decoders
// agree on valid text, valid text survives the way back, and a cut never splits a character.
#include "store/Cp949.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::string error;
    const auto utf8 = cp949::ToUtf8(bytes, &error);
    const std::string lossy = cp949::ToUtf8Lossy(bytes);
    if (utf8.has_value() != cp949::IsValid(bytes))
        std::abort();
    if (utf8) {
        if (lossy != *utf8)
            std::abort();
        const auto back = cp949::FromUtf8(*utf8, &error);
        if (!back || *back != bytes)
            std::abort();
    } else if (error.find("offset") == std::string::npos) {
        std::abort();
    }
    (void)cp949::FromUtf8(bytes); // the same bytes read as UTF-8

    const std::size_t width = size == 0 ? 0 : data[0] % (size + 1);
    const std::string_view cut = cp949::CutToWidth(bytes, width);
    if (cut.size() > width && cut.size() != bytes.size())
        std::abort();
    if (bytes.substr(0, cut.size()) != cut)
        std::abort();
    // The cut ends where a walk over whole characters ends.
    std::size_t pos = 0;
    while (pos < cut.size())
        pos += (static_cast<uint8_t>(cut[pos]) >= 0x81 && static_cast<uint8_t>(cut[pos]) <= 0xFE) ? 2 : 1;
    if (pos != cut.size() && cut.size() != bytes.size())
        std::abort();
    return 0;
}
