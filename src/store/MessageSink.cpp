/*
 * Routes each reported message to one global sink; until an application installs its own, a sink
 * that prints "[caption] text" to standard error receives them.
 */
#include "store/MessageSink.h"

#include <cstdio>

namespace store {
namespace {

class StderrSink : public MessageSink {
public:
    void Report(const Message& message) override
    {
        std::fprintf(stderr, "[%s] %s\n", message.caption.c_str(), message.text.c_str());
    }
};

StderrSink g_stderrSink;
MessageSink* g_sink = &g_stderrSink;

} // namespace

MessageSink* SetMessageSink(MessageSink* sink)
{
    // The built-in default is returned as nullptr, so passing the returned value back restores it.
    MessageSink* old = g_sink == &g_stderrSink ? nullptr : g_sink;
    g_sink = sink ? sink : &g_stderrSink;
    return old;
}

void ReportMessage(const std::string& text, const std::string& caption, MessageIcon icon)
{
    g_sink->Report(Message{text, caption, icon});
}

} // namespace store
