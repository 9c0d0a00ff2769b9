#include "app/model/SubmissionDisk.h"

#include "statement/model/NumberFunctions.h"
#include "store/FilePath.h"
#include "store/MessageSink.h"

#include <filesystem>

namespace app {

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
    std::error_code ec;
    for (const char* name : {kBidDbfName, kBidMemName})
        std::filesystem::remove(store::JoinPath(target, name), ec); // failures do not matter here
    if (data.table)
        data.table->Close();

    auto fail = [&progress](const std::string& text) {
        progress.ProgressEnd();
        store::ReportMessage(text, store::kCaptionError, store::MessageIcon::Error);
    };
    int copied = 0;
    for (const char* name : {kBidDbfName, kBidMemName}) {
        if (copied++ > 0)
            progress.ProgressStep(1, "");
        const std::string source = store::ResolvePath(data.dataDir, name);
        if (!store::FileExistsIn(data.dataDir, name)) {
            fail(store::JoinPath(data.dataDir, name) + " 화일을 복사하는데 실패하였습니다.");
            return SubmissionResult::CopyFailed;
        }
        if (!statement::CopyFileTo(source, store::JoinPath(target, name))) {
            fail("디스켓용량이 부족하거나 디스켓이 불량일 수 있습니다.");
            return SubmissionResult::WriteFailed;
        }
    }
    progress.ProgressStep(1, "");
    progress.ProgressEnd();
    store::ReportMessage("정상적으로 완료 되었습니다.", store::kCaptionNotice, store::MessageIcon::Information);
    return SubmissionResult::Written;
}

} // namespace app
