#include "engine/sox_messages.h"

#include "engine/conversion_task.h"
#include "engine/messages.h"
#include "platform/format_text.h"

#include <sox.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

thread_local CConversionTask* t_task = nullptr;

// What the log calls libsox's effects.
std::string FilterName(const std::string& effect)
{
    if (effect == "rate")
        return "frequency conversion";
    if (effect == "channels")
        return "channel conversion";
    if (effect == "lowpass")
        return "low-pass filter";
    if (effect == "highpass")
        return "high-pass filter";
    return "audio filter \"" + effect + "\"";
}

// "lowpass.c" or "/build/src/effects.c" becomes "lowpass" or "effects".
std::string Subsystem(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    name = name.substr(name.find_last_of('/') + 1);
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0)
        name.resize(name.size() - 2);
    return name;
}

// libsox's messages are written for its own command line; the log says in its own words
// what happened to the sound. The one libsox warns of in a normal run is clipping.
std::string LogText(const std::string& subsystem, const std::string& text)
{
    char effect[64] = {};
    unsigned long long clipped = 0;
    if (std::sscanf(text.c_str(), "%63s clipped %llu samples", effect, &clipped) == 2)
        return FormatText("The %s clipped %llu samples: the source is louder there than the MP3 can hold.",
                          FilterName(effect).c_str(), clipped);
    const std::string which = subsystem.empty() || subsystem == "effects" ? "audio filters" : FilterName(subsystem);
    return "The " + which + " reported a problem; the MP3 may not sound as the source does.";
}

void OnSoxMessage(unsigned level, const char* fileName, const char* format, va_list args)
{
    // 1 failures and 2 warnings; reports and debugging output are for sox's own users.
    if (!t_task || level > 2 || !format)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    t_task->Run().PostLog(LogText(Subsystem(fileName), text), LogWarning);
}

} // namespace

void InstallSoxMessageHandler()
{
    sox_globals_t* globals = sox_get_globals();
    globals->output_message_handler = OnSoxMessage;
    globals->verbosity = 2;
}

SoxMessagesTo::SoxMessagesTo(CConversionTask* task) : m_previous(t_task)
{
    t_task = task;
}

SoxMessagesTo::~SoxMessagesTo()
{
    t_task = m_previous;
}
