#pragma once

#include <exception>
#include <functional>
#include <string>

class QString;

// Every message box of the program goes through here: the text, the caption ("오류", "알림",
// "경고", "확인") and the icon exactly as the caller gives them. Tests install a handler that
// records the boxes and answers them, so no modal box ever opens under test.
namespace app {

enum class MessageIcon { None, Error, Information, Warning, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// One box as it was asked for. Texts are UTF-8 and kept byte for byte, CR line breaks included.
struct MessageRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // A question whose default answer (Enter) is No.
    bool defaultNo = false;
};

using MessageHandler = std::function<MessageAnswer(const MessageRequest&)>;

// Installs the handler every box goes through and returns the one it replaces. An empty handler
// restores the default: a modal QMessageBox (its standard buttons in Korean once the Qt
// translation is loaded).
MessageHandler SetMessageHandler(MessageHandler handler);

MessageAnswer ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::Ok);

// A plain notice without icon under the application's title (no caption of its own).
void ShowMessage(const std::string& text);

// A question with Yes and No and the question icon; true for Yes.
bool AskYesNo(const std::string& text, const std::string& caption);

// The same question with No as the default answer, for a step the user should not take by
// pressing Enter.
bool AskYesNoDefaultNo(const std::string& text, const std::string& caption);

// The application's error handler: shows an error nobody caught (caption "오류", error icon).
// The program goes on.
void ShowUncaughtError(const std::exception& error);
void ShowUnknownError();

// Routes what the store reports (store::ReportMessage) through ShowMessageBox.
void InstallStoreMessageSink();

// The caption as a box shows it: "알림" for a box that has none of its own.
QString DisplayCaption(const std::string& caption);

// The text as a box shows it: CR LF and a lone CR become line breaks.
QString DisplayText(const std::string& text);

} // namespace app
