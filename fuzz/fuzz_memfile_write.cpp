// The BID.MEM writer: arbitrary bytes as an existing BID.MEM, then the rewrite the calculation and
// the project information dialog do. A file the strict reader refuses must be refused by the writer
// and left byte for byte as it was; an accepted one is rewritten, and reading the new file gives
// back the values that were written, each C value cut to the limit at a character boundary.
#include "ScratchDir.h"

#include "store/Cp949.h"
#include "store/MemFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ScratchDir() + "/BID.MEM";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            std::abort();
    }
    std::vector<store::MemVar> before;
    std::string error;
    const bool readable = store::ReadMemFile(path, before, error);

    store::MemValues values = store::MemValuesForRewrite(path);
    values[store::CMN_IPMT] = "125000000";
    const bool written = store::WriteMemFile(path, values, &error);
    if (written != readable)
        std::abort(); // a damaged file is never rewritten, a sound one always
    if (!written) {
        if (ReadAll(path) != bytes)
            std::abort();
        return 0;
    }
    std::vector<store::MemVar> after;
    if (!store::ReadMemFile(path, after, error) || after.size() != store::kMemVarCount)
        std::abort();
    for (std::size_t i = 0; i < store::kMemVarCount; ++i) {
        std::string expected = values[i];
        if (store::kMemVarNames[i].type == 'C')
            expected = std::string(cp949::CutToWidth(std::string_view(values[i].c_str()), store::kMemMaxTextBytes));
        else if (expected.empty())
            expected = "0";
        if (after[i].name != store::kMemVarNames[i].name || after[i].value != expected)
            std::abort();
        (void)cp949::ToUtf8Lossy(after[i].value);
    }
    // Written once more from what was read, the file comes out byte for byte the same.
    const std::string first = ReadAll(path);
    if (!store::WriteMemFile(path, store::MemValuesForRewrite(path), &error) || ReadAll(path) != first)
        std::abort();
    return 0;
}
