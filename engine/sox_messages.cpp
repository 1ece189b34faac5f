#include "engine/sox_messages.h"

#include "engine/conversion_task.h"
#include "engine/messages.h"

#include <sox.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

thread_local CConversionTask* t_task = nullptr;

// "lowpass.c" or "/build/src/effects.c" becomes "lowpass" or "effects".
std::string Subsystem(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    name = name.substr(name.find_last_of('/') + 1);
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0)
        name.resize(name.size() - 2);
    return name;
}

void OnSoxMessage(unsigned level, const char* fileName, const char* format, va_list args)
{
    // 1 failures and 2 warnings; reports and debugging output are for sox's own users.
    if (!t_task || level > 2 || !format)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    const std::string subsystem = Subsystem(fileName);
    t_task->Run().PostLog("libsox" + (subsystem.empty() ? std::string() : " " + subsystem) + ": " + text, LogWarning);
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
