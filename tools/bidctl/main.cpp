// bidctl: the command-line companion of the desktop program, on the same libraries.
#include "Commands.h"

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"
#include "app/model/StartUp.h"
#include "store/MessageSink.h"
#include "store/StoreError.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>

// Usage text printed by UsageError and by --help. Each #ifdef section matches one in the command
// table in main, so the help lists only the commands that were built. The closing empty literal
// ends the concatenation after whichever sections are present.
const char* const kUsage =
    "사용법: bidctl 명령 [인수...]\n"
    "  sample DIR [--type 1|2] [--parts K] [--lines N] [--seed S] [--priced]\n"
    "                 예제 공사(BID.DBF, BID.MEM)를 DIR에 만듭니다\n"
    "  dump DIR       BID.DBF의 모든 줄을 F_PS 순서로 한 줄에 JSON 하나씩 출력합니다\n"
    "  info DIR       BID.MEM의 모든 변수를 NAME=값 으로 출력합니다\n"
    "  check DIR      프로그램 시작 때와 같이 자료를 점검하고 정리합니다 (색인, 정리, 단계 연결, 수량)\n"
    "  calc DIR [--part P]\n"
    "                 점검 후 세부공사 P(복합공사의 기본값 1)를 계산합니다 (내역서계산, F3)\n"
    "  price DIR [--part P] --seq S (--price X | --split M L E)\n"
    "                 점검 후 공사내역의 순번 S 줄에 단가(또는 재료비/노무비/경비)를 넣습니다\n"
    "  adjust DIR (--target WON | --rate PCT) [--part P]... [--level0] [--limit PCT] [--dry-run] [--json]\n"
    "                 점검 후 단가를 조정해 총입찰금액을 목표금액에 맞춥니다 (목표금액 맞추기)\n"
    "  verify DIR [--json]\n"
    "                 제출 전 검사: 다시 계산할 금액, 단가 없는 줄, 원본과 달라진 줄 등을 찾습니다\n"
    "                 (읽기만 합니다; 찾은 것이 없으면 0, 있으면 1)\n"
#ifdef BIDCTL_EXCHANGE
    "  export DIR --xlsx FILE [--part P]...\n"
    "                 점검 후 내역서를 엑셀 통합 문서(.xlsx)로 내보냅니다 (세부공사 P만 고를 수 있습니다)\n"
    "  import DIR FILE [--apply] [--json]\n"
    "                 점검 후 엑셀 통합 문서의 단가를 내역과 맞춘 검토 목록을 출력하고, --apply 면 넣습니다\n"
#endif
#ifdef BIDCTL_REPORTS
    "  report DIR --kind K [--part P] [--first-page N] [--portrait] --out FILE.pdf\n"
    "                 점검 후 보고서 K(0 총괄 집계장, 1 총괄 내역서, 2 입찰 내역서, 3 재/노/경,\n"
    "                 4 입찰 표지)의 모든 페이지를 PDF 파일로 인쇄합니다\n"
#endif
#ifdef BIDCTL_LIBRARY
    "  library add DIR [--sqlite FILE | --pg-host H [--pg-port P] --pg-db D --pg-user U]\n"
    "                 점검 후 단가가 들어간 모든 줄을 단가 라이브러리에 등록합니다 (같은 공사는 바꿉니다)\n"
    "  library fill DIR [--projects N] [--choose latest|median] [--apply] [--json] [라이브러리]\n"
    "                 단가 없는 줄에 라이브러리의 최근 단가, 중앙값, 범위를 보이고 --apply 로 넣습니다\n"
#endif
    "";

// Turns every carriage return into a line break, except one that directly follows a line break,
// which is dropped. For example "a\rb" becomes "a\nb", and "a\n\rb" becomes "a\nb". All other
// characters are copied unchanged.
std::string TerminalText(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i == 0 || text[i - 1] != '\n')
                out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Returns 1 so that a command can write `return Fail(...)` and hand its exit status back to main.
int Fail(const std::string& text)
{
    std::fprintf(stderr, "bidctl: %s\n", text.c_str());
    return 1;
}

// Runs the same preparation the program does at start-up, with no progress display. It returns 0
// only when the project is Ready. MissingData gives 1 without printing anything here, while
// DataError prints the shared error text and gives 1.
int PrepareForCommand(app::BidData& data, const std::string& dir)
{
    app::NoProgress progress;
    switch (app::PrepareProject(data, dir, progress, nullptr)) {
    case app::PrepareResult::Ready:
        return 0;
    case app::PrepareResult::MissingData:
        return 1;
    case app::PrepareResult::DataError:
        return Fail(app::kDataErrorText);
    }
    // Reached only for a value outside the three handled results. It keeps every path returning a
    // status.
    return 1;
}

// Exit status 2 marks misuse of the command line, while 1 marks a failed command. An empty text
// prints only the usage.
int UsageError(const std::string& text)
{
    if (!text.empty())
        std::fprintf(stderr, "bidctl: %s\n", text.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

namespace {

// Messages the shared code reports go to standard error, the way the window would show them.
class StderrSink : public store::MessageSink {
public:
    void Report(const store::Message& message) override
    {
        // Passes the text through TerminalText so that carriage returns in shared messages become
        // line breaks on the terminal.
        std::fprintf(stderr, "%s\n", TerminalText(message.text).c_str());
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Maps the first argument to its handler. Each handler receives only the arguments after the
    // command name, and its return value becomes the exit status.
    const std::map<std::string, std::function<int(const std::vector<std::string>&)>> commands = {
        {"sample", CmdSample},
        {"dump", CmdDump},
        {"info", CmdInfo},
        {"check", CmdCheck},
        {"calc", CmdCalc},
        {"price", CmdPrice},
        {"adjust", CmdAdjust},
        {"verify", CmdVerify},
#ifdef BIDCTL_EXCHANGE
        {"export", CmdExport},
        {"import", CmdImport},
#endif
#ifdef BIDCTL_REPORTS
        {"report", CmdReport},
#endif
#ifdef BIDCTL_LIBRARY
        {"library", CmdLibrary},
#endif
    };
    // With no command, the usage goes to standard error with status 2. An explicit --help or -h
    // prints it to standard output with status 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        if (argc >= 2) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return UsageError("");
    }
    const auto command = commands.find(argv[1]);
    if (command == commands.end())
        return UsageError(std::string("알 수 없는 명령: ") + argv[1]);
    // Installed before the command runs, so everything the shared code reports reaches standard
    // error. The sink lives on main's stack until main returns.
    StderrSink sink;
    store::SetMessageSink(&sink);
    // Any std::exception escaping a command is printed and turned into exit status 1.
    try {
        return command->second(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
