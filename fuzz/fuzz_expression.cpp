// Feeds arbitrary text to the expression compiler. What compiles is evaluated on a record and
// analysed for its key range; what does not must give an error position inside the text.
#include "store/Expression.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<store::DbfField> fields = {
        {"F_PART", 'C', 2, 0, 1}, {"F_SEQ", 'N', 6, 0, 3}, {"F_REMK", 'C', 12, 0, 9}, {"F_QQTY", 'N', 14, 3, 21},
        {"F_OK", 'L', 1, 0, 35}};
    static const std::string record = std::string(" U1     7") + "           *" + "        12.500" + "T";

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::size_t position = 0;
    auto e = store::Expression::Compile(text, fields, error, &position);
    if (!e) {
        if (position > text.size() || error.empty())
            std::abort();
        return 0;
    }
    switch (e->ResultType()) {
    case store::Expression::Type::Text:
        (void)e->EvaluateText(record.data());
        (void)e->LeadingField();
        break;
    case store::Expression::Type::Number:
        (void)e->EvaluateNumber(record.data());
        break;
    case store::Expression::Type::Logical: {
        (void)e->EvaluateLogical(record.data());
        bool alone = false;
        (void)e->RequiredPrefix(0, true, alone);
        (void)e->RequiredPrefix(0, false, alone);
        break;
    }
    }
    return 0;
}
