// The table writer: arbitrary bytes as a table; what the reader accepts is written again by the
// engine, field by field through the work area, into a new table of the same fields (created,
// appended to, the deleted records packed away, closed), and read back. The new table holds the
// live records with the same field texts, and written once more from itself it comes out with the
// same record bytes.
#include "ScratchDir.h"

#include "store/DbfFile.h"
#include "store/StoreError.h"
#include "store/WorkArea.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

int ScratchFd()
{
    static const int fd = [] {
        const int created = memfd_create("fuzz_dbf_write", MFD_CLOEXEC);
        if (created < 0)
            std::abort();
        return created;
    }();
    return fd;
}

std::unique_ptr<store::WorkArea> OpenArea(const std::string& path, store::OpenMode mode)
{
    store::OpenFault fault;
    std::string error;
    return store::WorkArea::Open(path, mode, store::IndexKind::Cdx, fault, error);
}

// Every live record's character field texts, in record order. Numbers are stored again in the
// field's own form (" 1.55" in a field of one decimal becomes "  1.6"), so only the second
// rewrite, from a table the engine wrote, must give their bytes back unchanged.
std::vector<std::vector<std::string>> LiveTexts(store::WorkArea& area)
{
    std::vector<std::vector<std::string>> rows;
    const int fields = static_cast<int>(area.Fields().size());
    for (std::uint32_t r = 1; r <= area.File().RecordCount(); ++r) {
        if (area.File().IsDeleted(r))
            continue;
        const char* record = area.File().Record(r);
        std::vector<std::string> row;
        for (int f = 0; f < fields; ++f) {
            const store::DbfField& field = area.Fields()[static_cast<std::size_t>(f)];
            if (field.type == 'C')
                row.emplace_back(record + field.offset, static_cast<std::size_t>(field.width));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Copies the records of `from` into a new table at `path`, every field through SetString of its
// stored text, deleted records too (then marked), and packs it. False when a stored text is
// refused by its field (a numeric field holding letters), which the engine reports as it must.
bool Rewrite(store::WorkArea& from, const std::string& path)
{
    std::string error;
    if (!store::DbfFile::Create(path, from.Fields(), error))
        std::abort(); // the fields were accepted by the reader
    auto to = OpenArea(path, store::OpenMode::Exclusive);
    if (!to)
        std::abort();
    const int fields = static_cast<int>(from.Fields().size());
    for (std::uint32_t r = 1; r <= from.File().RecordCount(); ++r) {
        const char* record = from.File().Record(r);
        to->Append();
        for (int f = 0; f < fields; ++f) {
            const store::DbfField& field = from.Fields()[static_cast<std::size_t>(f)];
            try {
                to->SetString(f, std::string_view(record + field.offset, static_cast<std::size_t>(field.width)));
            } catch (const store::StoreError&) {
                to->Cancel();
                to->Close();
                return false;
            }
        }
        to->Post();
        if (from.File().IsDeleted(r))
            to->Delete();
    }
    to->Pack();
    to->Close();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = ScratchFd();
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();
    auto area = OpenArea(source, store::OpenMode::ReadOnly);
    if (!area)
        return 0;

    const std::string first = ScratchDir() + "/FIRST.DBF";
    const std::string second = ScratchDir() + "/SECOND.DBF";
    if (!Rewrite(*area, first))
        return 0;
    auto written = OpenArea(first, store::OpenMode::ReadOnly);
    if (!written || LiveTexts(*written) != LiveTexts(*area))
        std::abort();
    if (!Rewrite(*written, second))
        std::abort(); // what the engine wrote it takes again
    auto again = OpenArea(second, store::OpenMode::ReadOnly);
    if (!again || again->File().RecordCount() != written->File().RecordCount())
        std::abort();
    for (std::uint32_t r = 1; r <= again->File().RecordCount(); ++r)
        if (std::string_view(again->File().Record(r), static_cast<std::size_t>(again->File().RecordLength())) !=
            std::string_view(written->File().Record(r), static_cast<std::size_t>(written->File().RecordLength())))
            std::abort();
    area->Close();
    written->Close();
    again->Close();
    return 0;
}
