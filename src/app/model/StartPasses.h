#pragma once

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"

#include <optional>
#include <string>

namespace app {

// The level of a line: its F_LVL (or F_NLVL) text, blanks aside, as a whole number. False for a
// text that is empty or holds anything but digits.
bool ReadLevel(std::string_view text, int& level);

// The first line, in the table's current order, whose F_LVL is not a digit, as the message that
// names it (UTF-8); nothing when every level reads.
std::optional<std::string> FindLevelError(store::TOrvTable& table);

// Level-link pass over the open table in its current order: every line's F_NLVL becomes the F_LVL
// of the next line of the same part; the last line of each part gets its own level. Walks from the
// last line back to the first, posting each line.
void LevelLinkPass(store::TOrvTable& table);

// Quantity pass from the first line to the end: one progress step per line; a heading (F_LVL not
// "0" and less than F_NLVL) takes its F_TQTY as F_QQTY, other lines keep theirs (a level-"0" line
// is never a heading). Ends the progress. A level that is not a digit throws StoreError naming the
// line.
void QuantityPass(store::TOrvTable& table, ProgressSink& progress);

// The passes of the start-up after the data check: every level is checked first, so a table with a
// line whose level is not a digit is reported (caption "오류", naming the line) and left as it
// was; then the level-link pass, the quantity pass, and the table is committed to disk. The
// progress window is closed in every case (before a message). On failure data.started becomes
// false (the statement cannot be shown) and the result is false.
bool RunStartPasses(BidData& data, ProgressSink& progress);

} // namespace app
