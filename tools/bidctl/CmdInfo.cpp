/*
 * Prints every variable of the project's memory file for bidctl info, each value converted from
 * CP949 to UTF-8. It takes exactly one directory argument.
 */
#include "Commands.h"

#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/MemFile.h"

#include <cstdio>

// Every variable of BID.MEM in file order, one NAME=value line each.
int CmdInfo(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return UsageError("info 에는 디렉토리 하나가 필요합니다");
    const std::string path = store::ResolvePath(args[0], store::kMemFileName);
    std::vector<store::MemVar> vars;
    std::string error;
    if (!store::ReadMemFile(path, vars, error))
        return Fail(error);
    for (const store::MemVar& v : vars) {
        std::string bad;
        auto text = cp949::ToUtf8(v.value, &bad);
        // A value that is not valid CP949 ends the listing with exit 1, after the earlier lines
        // have already been printed.
        if (!text)
            return Fail(path + ": 변수 " + v.name + ": " + bad);
        std::printf("%s=%s\n", v.name.c_str(), text->c_str());
    }
    return 0;
}
