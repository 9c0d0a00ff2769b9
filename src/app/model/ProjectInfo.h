#pragma once

#include <string>

namespace app {

// The project information of BID.MEM as the project information dialog shows and saves it. Texts
// are CP949 bytes.
struct ProjectInfo {
    std::string desc; // CMN_DESC 공사명
    std::string mtno; // CMN_MTNO 관리번호
    std::string cdno; // CMN_CDNO 코드번호
    std::string comp; // CMN_COMP 회사명
    std::string name; // CMN_NAME 담당자
    std::string cona; // CMN_CONA 대표자
    long double ipmt = 0; // CMN_IPMT 입찰총액
    std::string auth; // CMN_AUTH 수요기관
    std::string tel;  // CMN_TEL 연락처
};

// Every value trimmed; CMN_IPMT read as a number (0 when missing or not a number).
ProjectInfo ReadProjectInfo(const std::string& memPath);

// Rewrites the whole file: the dialog's values, CMN_IPMT in the general number format, CMN_TYPE read
// again from the file, CMN_MAXD, CMN_MRG, CMN_PRT, CMN_TOP "0" and CMN_WRIT empty. When the file
// cannot be replaced the message "정보 화일(<path>를 저장할 수 없습니다." has been shown and the
// result is false.
bool SaveProjectInfo(const std::string& memPath, const ProjectInfo& info);

} // namespace app
