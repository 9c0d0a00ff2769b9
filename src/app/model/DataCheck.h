#pragma once

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"

#include <cstdint>

namespace app {

inline constexpr const char* kCheckHeading = "데이타정보를 확인하고 있습니다.";
inline constexpr const char* kUpgradeFailedText = "구버전 Bid를 신버전 Bid로 갱신하는데 실패했습니다.";
// Base name of the upgrade's work table in the data directory (BIDChg.DBF, BIDChg.CDX).
inline constexpr const char* kUpgradeWorkName = "BIDChg";

// What the data check did, for bidctl.
struct DataCheckInfo {
    std::uint32_t lines = 0;   // lines in the table after the pack
    std::uint32_t removed = 0; // records marked deleted that the pack removed
    bool upgraded = false;     // the table had the older layout and was rebuilt
};

// True when the open table has the four fields of the current layout that the older one lacks:
// F_NLVL, F_LA, F_MA and F_EQ.
bool HasCurrentLayout(const store::TOrvTable& table);

// The data check: opens BID.DBF of the data directory exclusively (a busy table has already been
// reported by the open: false), selects the F_PS order and packs; a table of the older layout is
// upgraded to the current one. On success the shared table stays open and exclusive in F_PS
// order, and the progress window is open for the passes that follow (one step per line still to
// come: the quantity pass, after the copy for an upgrade).
//
// The upgrade fills a new table of the current layout, the work table BIDChg.DBF, from the old one
// field by field by name (C fields as their blank-padded text, N fields as their value, others not
// at all; a value the new field cannot take skips that field only), writes it to disk and renames
// it over BID.DBF in one step. BID.DBF therefore always names a complete table: when anything
// fails before that rename, the old table and its index are left in place, the work files are
// removed, data.started becomes false and the message "구버전 Bid를 신버전 Bid로 갱신하는데
// 실패했습니다." (caption "오류", error icon) is reported. After the upgrade the F_PS tag is built
// on the new table, so the passes follow the statement order rather than the record order.
//
// Any other engine or file error (a pack that cannot be written) is reported with its text
// (caption "오류") and gives false. On every failure the progress window is closed before the
// message and the shared table is left closed.
bool SetInit(BidData& data, ProgressSink& progress, DataCheckInfo* info = nullptr);

} // namespace app
