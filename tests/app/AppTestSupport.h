#pragma once

#include "app/MessageLayer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace apptest {

// "caption|icon|buttons|text" of a box, for comparing what was shown with one expectation.
inline std::string Describe(const app::MessageRequest& r)
{
    static const char* icons[] = {"none", "error", "information", "warning", "question"};
    return r.caption + "|" + icons[static_cast<int>(r.icon)] + "|" +
           (r.buttons == app::MessageButtons::YesNo ? "yesno" : "ok") + "|" + r.text;
}

// Records every box the program shows (the store's messages included) instead of opening it.
// Questions are answered from `answers`, then with Yes.
class MessageCapture {
public:
    MessageCapture()
    {
        app::InstallStoreMessageSink();
        m_previous = app::SetMessageHandler([this](const app::MessageRequest& r) {
            shown.push_back(Describe(r));
            if (r.buttons != app::MessageButtons::YesNo)
                return app::MessageAnswer::Ok;
            if (answers.empty())
                return app::MessageAnswer::Yes;
            const app::MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~MessageCapture() { app::SetMessageHandler(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<std::string> shown;
    std::deque<app::MessageAnswer> answers;

private:
    app::MessageHandler m_previous;
};

} // namespace apptest
