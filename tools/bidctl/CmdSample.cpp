/*
 * Writes a sample project into one directory for bidctl sample, with every option range-checked
 * before anything is written. With --priced, the new project is then prepared as at start-up and
 * priced from the same seed.
 */
#include "Commands.h"
#include "SampleProject.h"
#include "SamplePrices.h"

#include "app/model/BidData.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The whole text must be a decimal number within low..high: "12x" stops early and is refused, as
// is an empty text.
bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

} // namespace

int CmdSample(const std::vector<std::string>& args)
{
    SampleOptions options;
    std::string directory;
    bool priced = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        long value = 0;
        // Takes the next word as the option's value, moving i past it. It fails when there is no
        // next word or the value is out of range.
        auto option = [&](long low, long high) {
            return i + 1 < args.size() && ParseNumber(args[++i], low, high, value);
        };
        if (a == "--type") {
            if (!option(1, 2))
                return UsageError("--type 은 1 또는 2 입니다");
            options.type = static_cast<int>(value);
        } else if (a == "--parts") {
            if (!option(1, 9))
                return UsageError("--parts 는 1에서 9까지입니다");
            options.parts = static_cast<int>(value);
        } else if (a == "--lines") {
            if (!option(1, 5000000))
                return UsageError("--lines 는 1에서 5000000까지입니다");
            options.lines = static_cast<int>(value);
        } else if (a == "--seed") {
            if (!option(0, 4294967295L))
                return UsageError("--seed 는 0 이상의 정수입니다");
            options.seed = static_cast<unsigned>(value);
        } else if (a == "--priced") {
            priced = true;
        } else if (!a.empty() && a[0] == '-') {
            return UsageError("알 수 없는 옵션: " + a);
        } else if (directory.empty()) {
            directory = a;
        } else {
            return UsageError("디렉토리는 하나만 줄 수 있습니다");
        }
    }
    if (directory.empty())
        return UsageError("디렉토리가 필요합니다");
    std::string error;
    if (!WriteSampleProject(directory, options, error))
        return Fail(error);
    if (priced) {
        app::BidData data;
        if (const int status = PrepareForCommand(data, directory))
            return status;
        if (!PriceSampleProject(data, options.seed, error))
            return Fail(error);
    }
    // Type 1 is named a single work; any other type is named compound, as the project was written.
    std::printf("%s: 예제 공사를 만들었습니다 (%s)\n", directory.c_str(), options.type == 1 ? "단일공사" : "복합공사");
    return 0;
}
