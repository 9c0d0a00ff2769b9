#pragma once

#include "app/model/BidData.h"

#include <string>

namespace app {

// A path cleaned the way the data files are addressed: the path is trimmed of blanks and control
// characters, a leading "." is dropped, every doubled "/" becomes one (scanning left to right without overlap, so "///" gives
// "//"), and one trailing "/" is removed. Only absolute paths are given to it here: the data
// directory is made absolute before anything is built on it.
std::string NormalizePath(const std::string& path);

// The data directory as the start-up takes it: absolute, without a trailing "/" (the root keeps
// its own); blanks are part of the name and kept.
std::string DataDirectoryOf(const std::string& directory);

// Start-up of the data, before the window shows:
//  1. the engine environment (Deleted and Exact on, item code width 10) unless data.env has one;
//  2. the data directory from `directory` (DataDirectoryOf);
//  3. BID.DBF and then BID.MEM must be there, else the message
//     "<quoted directory>디렉토리에 데이타화일(BID.DBF)이 없습니다." (caption "확인", warning icon),
//     data.started becomes false and the result is false;
//  3a. the original (원본/) is kept when the directory has none; when it cannot be, the reason is
//     reported (caption "오류"), data.started becomes false and the result is false;
//  4. Bid.CDX is deleted and the tag F_PS built afresh in a new one;
//  5. the shared table on Bid.dbf is replaced by a new, closed one; it is opened once, order 1
//     then 0 selected, and closed.
// A table that another program holds keeps its index (that program works with it; deleting it
// under the holder would leave the holder an index that no longer exists on disk), and a table
// that cannot be opened gets none; nothing is said here: the data check that follows reports why
// the table cannot be used.
bool OpenBidData(BidData& data, const std::string& directory);

struct DataCheckInfo;
class ProgressSink;

// Everything the program does at start-up up to the statement panel, without a window:
// OpenBidData, the project type from BID.MEM, the data check and the level-link and quantity
// passes. The table is left open and exclusive. Each failure has said why; after a failed data
// check or pass the window adds kDataErrorText.
inline constexpr const char* kDataErrorText = "데이타 정보 Error ";
enum class PrepareResult { Ready, MissingData, DataError };
PrepareResult PrepareProject(BidData& data, const std::string& directory, ProgressSink& progress,
                             DataCheckInfo* info);

} // namespace app
