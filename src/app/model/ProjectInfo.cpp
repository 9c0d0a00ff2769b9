/*
 * Moves the project information between BID.MEM and the dialog's struct. Reading trims every
 * variable and converts the bid total to a number. Saving builds the full set of variables and
 * writes them in one call.
 */
#include "app/model/ProjectInfo.h"

#include "statement/model/Calculation.h"
#include "statement/model/NumberFunctions.h"
#include "store/MemFile.h"

namespace app {

ProjectInfo ReadProjectInfo(const std::string& memPath)
{
    auto read = [&memPath](const char* name) { return statement::TrimmedText(store::ReadMemVar(memPath, name)); };
    ProjectInfo info;
    info.desc = read("CMN_DESC");
    info.mtno = read("CMN_MTNO");
    info.cdno = read("CMN_CDNO");
    info.comp = read("CMN_COMP");
    info.name = read("CMN_NAME");
    info.cona = read("CMN_CONA");
    info.ipmt = statement::TextToNumber(read("CMN_IPMT"));
    info.auth = read("CMN_AUTH");
    info.tel = read("CMN_TEL");
    return info;
}

bool SaveProjectInfo(const std::string& memPath, const ProjectInfo& info)
{
    store::MemValues values;
    values[store::CMN_AUTH] = info.auth;
    values[store::CMN_CDNO] = info.cdno;
    values[store::CMN_COMP] = info.comp;
    values[store::CMN_CONA] = info.cona;
    values[store::CMN_DESC] = info.desc;
    values[store::CMN_IPMT] = statement::GeneralNumberText(info.ipmt);
    // The variables the dialog does not edit are reset to these fixed values on every save.
    values[store::CMN_MAXD] = "0";
    values[store::CMN_MRG] = "0";
    values[store::CMN_MTNO] = info.mtno;
    values[store::CMN_NAME] = info.name;
    values[store::CMN_PRT] = "0";
    values[store::CMN_TEL] = info.tel;
    values[store::CMN_TOP] = "0";
    // Read back from the file before the rewrite, untrimmed, so that the project type survives a
    // save that does not show it.
    values[store::CMN_TYPE] = store::ReadMemVar(memPath, "CMN_TYPE");
    values[store::CMN_WRIT] = "";
    return store::SaveMemFile(memPath, values);
}

} // namespace app
