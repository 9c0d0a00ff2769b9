#pragma once

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"

#include <map>
#include <string>

namespace app {

// Where the drives of the submission diskette are on this system. Floppy drives are rare now; the
// dialog offers any folder as well (a USB stick).
std::map<std::string, std::string>& DriveMap();

enum class SubmissionResult {
    Written,      // "정상적으로 완료 되었습니다."
    CopyFailed,   // a source file is missing: "<dir>/BID.DBF 화일을 복사하는데 실패하였습니다."
    WriteFailed,  // the diskette could not be written: "디스켓용량이 부족하거나 디스켓이 불량일 수 있습니다."
};

// Copies BID.DBF and BID.MEM of the data directory into `target` as they are at this moment: the
// shared bid table is closed (which ends its exclusive hold), both files are written whole under
// temporary names on the medium, then renamed over the old ones; a failure before the renames
// leaves the medium's old files as they were. Progress and the result's message are reported; the
// caller then runs the show sequence again whatever the result (the table is closed).
SubmissionResult WriteSubmission(BidData& data, const std::string& target, ProgressSink& progress);

} // namespace app
