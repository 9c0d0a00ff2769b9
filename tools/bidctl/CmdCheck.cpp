// bidctl check DIR: the start-up of the desktop program up to the statement panel, without a
// window: the missing-file checks, the index rebuild, the data check (pack and upgrade) and the
// level-link and quantity passes, through the same functions.
#include "app/model/BidData.h"
#include "app/model/DataCheck.h"
#include "app/model/StartUp.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int CmdCheck(const std::vector<std::string>& args)
{
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fprintf(stderr, "사용법: bidctl check DIR\n"
                             "  DIR의 BID.DBF와 BID.MEM을 프로그램 시작 때와 같이 점검합니다\n"
                             "  (색인 재작성, 삭제된 줄 정리, 구버전 갱신, 단계 연결, 수량 정리).\n");
        return 2;
    }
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
            std::fprintf(stderr, "%s\n", app::kDataErrorText);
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
