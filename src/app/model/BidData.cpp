/*
 * Two helpers for the window: one picks the statement grid's row count from the screen width, and
 * one reads the project header from BID.MEM.
 */
#include "app/model/BidData.h"

#include "store/MemFile.h"

namespace app {

int VisibleRowsFor(int screenWidth)
{
    // For example, a width of 1024 gives 28, and exactly 1000 gives 21.
    return screenWidth > 1000 ? 28 : 21;
}

ProjectHeader ReadProjectHeader(const std::string& memPath)
{
    ProjectHeader h;
    h.desc = store::ReadMemVar(memPath, "CMN_DESC");
    h.type = store::ReadMemVar(memPath, "CMN_TYPE");
    h.mtno = store::ReadMemVar(memPath, "CMN_MTNO");
    h.cdno = store::ReadMemVar(memPath, "CMN_CDNO");
    h.auth = store::ReadMemVar(memPath, "CMN_AUTH");
    h.name = store::ReadMemVar(memPath, "CMN_NAME");
    h.tel = store::ReadMemVar(memPath, "CMN_TEL");
    h.comp = store::ReadMemVar(memPath, "CMN_COMP");
    return h;
}

} // namespace app
