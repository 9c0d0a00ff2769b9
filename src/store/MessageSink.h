#pragma once

#include <string>

// The store never shows anything. What the system says to the user (a busy table, a file that
// cannot be saved) is handed to the message sink the application installs; tests install one
// that records. Texts and captions are UTF-8 and exactly the system's own.
namespace store {

enum class MessageIcon { Error, Information, Warning, Question };

inline constexpr const char* kCaptionError = "오류";
inline constexpr const char* kCaptionNotice = "알림";
inline constexpr const char* kCaptionWarning = "경고";
inline constexpr const char* kCaptionConfirm = "확인";

struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::Error;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Report(const Message& message) = 0;
};

// Installs the sink (nullptr restores the default, which writes to standard error) and returns the
// one it replaces.
MessageSink* SetMessageSink(MessageSink* sink);

void ReportMessage(const std::string& text, const std::string& caption, MessageIcon icon);

} // namespace store
