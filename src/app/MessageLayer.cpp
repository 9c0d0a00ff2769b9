/*
 * Routes every message box through one replaceable handler. ShowMessageBox packs its arguments
 * into a MessageRequest and passes it to the installed handler, or to a modal QMessageBox built by
 * ShowModalBox when no handler is set. The handler lives in a function-local static, so
 * SetMessageHandler and every show share the same one. The plain notice, both yes/no questions and
 * the error helpers all end in that dispatch. InstallStoreMessageSink feeds the store's reports
 * into it through a static bridge object. DisplayCaption and DisplayText turn the request's UTF-8
 * strings into what a box shows.
 */
#include "app/MessageLayer.h"

#include "store/MessageSink.h"

#include <QApplication>
#include <QMessageBox>

namespace app {
namespace {

// The active window may be null, and then the box has no parent. PlainText keeps a caption or text
// that happens to contain markup from being shown as rich text.
MessageAnswer ShowModalBox(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(DisplayCaption(request.caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayText(request.text));
    switch (request.icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // Only YesNo gets two buttons; any other value falls back to a single Ok, and defaultNo is
    // read only in this branch.
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(request.defaultNo ? QMessageBox::No : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // exec returns the standard button that ended the box. Any result other than Yes or No,
    // including the single button of an Ok box, maps to MessageAnswer::Ok.
    const int result = box.exec();
    if (result == QMessageBox::Yes)
        return MessageAnswer::Yes;
    if (result == QMessageBox::No)
        return MessageAnswer::No;
    return MessageAnswer::Ok;
}

// Created on first use and empty until SetMessageHandler fills it; an empty handler selects
// ShowModalBox.
MessageHandler& Handler()
{
    static MessageHandler handler;
    return handler;
}

// A store icon outside the four listed cases falls through to None.
MessageIcon FromStore(store::MessageIcon icon)
{
    switch (icon) {
    case store::MessageIcon::Error:
        return MessageIcon::Error;
    case store::MessageIcon::Information:
        return MessageIcon::Information;
    case store::MessageIcon::Warning:
        return MessageIcon::Warning;
    case store::MessageIcon::Question:
        return MessageIcon::Question;
    }
    return MessageIcon::None;
}

// Lets store code report a message without depending on Qt; each report becomes an Ok box with the
// mapped icon.
class StoreBridge : public store::MessageSink {
public:
    void Report(const store::Message& message) override
    {
        ShowMessageBox(message.text, message.caption, FromStore(message.icon));
    }
};

} // namespace

// The old handler is moved out before the new one moves in, so the caller gets it back and can put
// it back later.
MessageHandler SetMessageHandler(MessageHandler handler)
{
    MessageHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

MessageAnswer ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons)
{
    const MessageRequest request{text, caption, icon, buttons};
    // An empty std::function tests false, so without an installed handler the modal box answers.
    return Handler() ? Handler()(request) : ShowModalBox(request);
}

void ShowMessage(const std::string& text)
{
    ShowMessageBox(text, std::string(), MessageIcon::None);
}

bool AskYesNo(const std::string& text, const std::string& caption)
{
    return ShowMessageBox(text, caption, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

// Builds the request itself because ShowMessageBox has no parameter for defaultNo; the dispatch is
// the same as in ShowMessageBox.
bool AskYesNoDefaultNo(const std::string& text, const std::string& caption)
{
    MessageRequest request{text, caption, MessageIcon::Question, MessageButtons::YesNo};
    request.defaultNo = true;
    return (Handler() ? Handler()(request) : ShowModalBox(request)) == MessageAnswer::Yes;
}

void ShowUncaughtError(const std::exception& error)
{
    // The box shows the exception's what() text as given, under the store's error caption.
    ShowMessageBox(error.what(), store::kCaptionError, MessageIcon::Error);
}

void ShowUnknownError()
{
    ShowMessageBox("알 수 없는 오류가 발생했습니다.", store::kCaptionError, MessageIcon::Error);
}

void InstallStoreMessageSink()
{
    // The bridge is a static, so the pointer handed to the store stays valid after this returns;
    // calling this again hands over the same object.
    static StoreBridge bridge;
    store::SetMessageSink(&bridge);
}

QString DisplayCaption(const std::string& caption)
{
    // A box without a caption of its own would carry the program file's name.
    return caption.empty() ? QStringLiteral("알림") : QString::fromStdString(caption);
}

// CR LF is replaced before lone CRs, so a CR LF pair becomes a single break rather than two. For
// example "a\r\nb\rc" becomes "a\nb\nc".
QString DisplayText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace app
