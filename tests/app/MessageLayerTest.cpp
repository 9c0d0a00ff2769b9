/*
 * Checks that messages from the store and from the app reach the message handler with caption,
 * icon, buttons and text unchanged, that carriage returns become line breaks, that a box without
 * caption gets a default title, and that the Korean Qt translation and font substitution are
 * installed. A global environment routes store messages into the app layer and installs a handler
 * that fails any test showing a box outside a MessageCapture.
 */
#include "app/BidApplication.h"
#include "app/MessageLayer.h"
#include "store/MessageSink.h"
#include "store/StoreError.h"

#include "AppTestSupport.h"

#include <QCoreApplication>
#include <QFontInfo>

using apptest::MessageCapture;

namespace {

// No test may open a modal box: one that is not captured fails the test and is answered No.
class NoModalBoxes : public ::testing::Environment {
public:
    // Runs once before any test of the binary.
    void SetUp() override
    {
        // Sends store::ReportMessage calls through the app's message layer, so they are captured
        // like app boxes.
        app::InstallStoreMessageSink();
        app::SetMessageHandler([](const app::MessageRequest& r) {
            ADD_FAILURE() << "message box shown outside a capture: " << apptest::Describe(r);
            // Answers No to yes/no questions and Ok to the rest, so an uncaptured box fails the
            // test without blocking it.
            return r.buttons == app::MessageButtons::YesNo ? app::MessageAnswer::No : app::MessageAnswer::Ok;
        });
    }
};
// Registered during static initialization; Google Test takes ownership of the environment.
const auto* const g_noModalBoxes = ::testing::AddGlobalTestEnvironment(new NoModalBoxes);

} // namespace

TEST(MessageLayerTest, BoxesKeepTheirTextByteForByte)
{
    MessageCapture capture;
    // One answer is queued: the first AskYesNo returns false and the second is expected to return
    // true.
    capture.answers = {app::MessageAnswer::No};
    store::ReportMessage("/data/BID.DBF\r다른 사용자가 사용하고 있습니다.", "오류", store::MessageIcon::Error);
    app::ShowMessage("데이타 정보 Error ");
    EXPECT_FALSE(app::AskYesNo("DAV-UZI 시스템을 종료하겠습니까?", "확인"));
    EXPECT_TRUE(app::AskYesNo("DAV-UZI 시스템을 종료하겠습니까?", "확인"));
    // An uncaught store error shows as an error box titled like a store error report.
    app::ShowUncaughtError(store::StoreError("BID.DBF: 파일에 쓸 수 없습니다"));
    EXPECT_EQ(capture.shown, (std::vector<std::string>{
                                 "오류|error|ok|/data/BID.DBF\r다른 사용자가 사용하고 있습니다.",
                                 "|none|ok|데이타 정보 Error ",
                                 "확인|question|yesno|DAV-UZI 시스템을 종료하겠습니까?",
                                 "확인|question|yesno|DAV-UZI 시스템을 종료하겠습니까?",
                                 "오류|error|ok|BID.DBF: 파일에 쓸 수 없습니다",
                             }));
}

TEST(MessageLayerTest, CarriageReturnsShowAsLineBreaks)
{
    EXPECT_EQ(app::DisplayText("/data/BID.DBF\r다른 사용자가 사용하고 있습니다."),
              QStringLiteral("/data/BID.DBF\n다른 사용자가 사용하고 있습니다."));
    // "\r\n" counts as one break, and a lone "\r" or "\n" as one each.
    EXPECT_EQ(app::DisplayText("a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd"));
}

TEST(MessageLayerTest, ABoxWithoutCaptionIsTitledNotice)
{
    EXPECT_EQ(app::DisplayCaption(""), QStringLiteral("알림"));
    EXPECT_EQ(app::DisplayCaption("경고"), QStringLiteral("경고"));
}

TEST(ApplicationSetupTest, KoreanButtonsAndTheFormFace)
{
    ASSERT_TRUE(app::InstallKoreanQtTranslation(*QCoreApplication::instance()));
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "&Yes").startsWith(QStringLiteral("예")));
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "&No").startsWith(QStringLiteral("아니요")));

    app::InstallFontSubstitutes();
    // The form face is replaced by NanumGothicCoding.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("굴림체"))).family(), QStringLiteral("NanumGothicCoding"));
}
