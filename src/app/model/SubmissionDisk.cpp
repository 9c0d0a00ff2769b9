#include "app/model/SubmissionDisk.h"

#include "store/FilePath.h"
#include "store/MessageSink.h"
#include "store/SaveFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace app {
namespace {

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

std::map<std::string, std::string>& DriveMap()
{
    static std::map<std::string, std::string> drives = {{"A", "/media/floppy0"}, {"B", "/media/floppy1"}};
    return drives;
}

SubmissionResult WriteSubmission(BidData& data, const std::string& target, ProgressSink& progress)
{
    // The data directory itself as the target would delete the statement before copying it.
    std::error_code same;
    if (std::filesystem::equivalent(target, data.dataDir, same)) {
        store::ReportMessage("제출할 위치가 자료경로와 같습니다. 다른 위치를 선택하세요.", store::kCaptionError,
                             store::MessageIcon::Error);
        return SubmissionResult::WriteFailed;
    }
    progress.ProgressStart(2, "전산입찰 제출디스켓을 만들고 있습니다.");
    progress.ProgressStep(1, "");
    if (data.table)
        data.table->Close();

    auto fail = [&progress](const std::string& text) {
        progress.ProgressEnd();
        store::ReportMessage(text, store::kCaptionError, store::MessageIcon::Error);
    };
    // Both files are written whole under temporary names on the medium and synced before either
    // replaces the old one: a medium that fills up or fails midway keeps its old pair as it was,
    // and never holds a half-written BID.DBF or one file of each state.
    const char* const names[] = {kBidDbfName, kBidMemName};
    std::vector<std::unique_ptr<store::SaveFile>> outs;
    for (const char* name : names) {
        if (!outs.empty())
            progress.ProgressStep(1, "");
        std::string bytes;
        if (!store::FileExistsIn(data.dataDir, name) || !ReadWholeFile(store::ResolvePath(data.dataDir, name), bytes)) {
            fail(store::JoinPath(data.dataDir, name) + " 화일을 복사하는데 실패하였습니다.");
            return SubmissionResult::CopyFailed;
        }
        auto out = std::make_unique<store::SaveFile>(store::JoinPath(target, name));
        if (!out->Open() || !out->Write(bytes) || !out->Sync()) {
            fail("디스켓용량이 부족하거나 디스켓이 불량일 수 있습니다.");
            return SubmissionResult::WriteFailed;
        }
        outs.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < outs.size(); ++i) {
        if (outs[i]->Commit())
            continue;
        // The table is in place but its BID.MEM could not follow: the medium's old BID.MEM goes,
        // so that no pair of two different states is left to be submitted.
        if (i > 0)
            ::unlink(store::JoinPath(target, names[i]).c_str());
        fail("디스켓용량이 부족하거나 디스켓이 불량일 수 있습니다.");
        return SubmissionResult::WriteFailed;
    }
    progress.ProgressStep(1, "");
    progress.ProgressEnd();
    store::ReportMessage("정상적으로 완료 되었습니다.", store::kCaptionNotice, store::MessageIcon::Information);
    return SubmissionResult::Written;
}

} // namespace app
