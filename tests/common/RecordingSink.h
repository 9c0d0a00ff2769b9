#pragma once

#include "store/MessageSink.h"

#include <string>
#include <vector>

// Records what the code under test reports instead of showing it; the sink it replaced comes back
// when it goes.
class RecordingSink : public store::MessageSink {
public:
    RecordingSink() { m_previous = store::SetMessageSink(this); }
    ~RecordingSink() override { store::SetMessageSink(m_previous); }
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    void Report(const store::Message& message) override { messages.push_back(message); }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : messages)
            texts.push_back(m.text);
        return texts;
    }

    std::vector<store::Message> messages;

private:
    store::MessageSink* m_previous = nullptr;
};
