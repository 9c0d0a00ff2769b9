// bidctl check DIR: the start-up of the desktop program up to the statement panel, without a
// window: the missing-file checks, the index rebuild, the data check (pack and upgrade) and the
// level-link and quantity passes, through the same functions.
#include "app/model/BidData.h"
#include "app/model/DataCheck.h"
#include "app/model/StartPasses.h"
#include "app/model/StartUp.h"
#include "store/MessageSink.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// The system's messages go to standard error as their text, a CR line break as a new line.
class StderrTextSink : public store::MessageSink {
public:
    StderrTextSink() { m_previous = store::SetMessageSink(this); }
    ~StderrTextSink() override { store::SetMessageSink(m_previous); }
    StderrTextSink(const StderrTextSink&) = delete;
    StderrTextSink& operator=(const StderrTextSink&) = delete;

    void Report(const store::Message& message) override
    {
        std::string text = message.text;
        for (char& c : text)
            if (c == '\r')
                c = '\n';
        std::fprintf(stderr, "%s\n", text.c_str());
    }

private:
    store::MessageSink* m_previous = nullptr;
};


// What the program shows when the data cannot be prepared for the statement.
constexpr const char* kDataError = "데이타 정보 Error ";

} // namespace

int CmdCheck(const std::vector<std::string>& args)
{
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fprintf(stderr, "사용법: bidctl check DIR\n"
                             "  DIR의 BID.DBF와 BID.MEM을 프로그램 시작 때와 같이 점검합니다\n"
                             "  (색인 재작성, 삭제된 줄 정리, 구버전 갱신, 단계 연결, 수량 정리).\n");
        return 2;
    }
    StderrTextSink sink;
    try {
        app::BidData data;
        app::NoProgress progress;
        app::DataCheckInfo info;
        switch (app::PrepareProject(data, args[0], progress, &info)) {
        case app::PrepareResult::Ready:
            break;
        case app::PrepareResult::MissingData:
            return 1;
        case app::PrepareResult::DataError:
            std::fprintf(stderr, "%s\n", kDataError);
            return 1;
        }
        data.table->Close();
        std::printf("%s: 내역 %u줄, 삭제된 줄 %u줄 정리, 구버전 갱신 %s\n", data.dataDir.c_str(), info.lines,
                    info.removed, info.upgraded ? "함" : "없음");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
