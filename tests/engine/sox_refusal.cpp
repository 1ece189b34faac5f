#include "sox_refusal.h"

#include <sox.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace {

std::atomic<const char*> g_refused{nullptr};

} // namespace

void RefuseSoxEffect(const char* name)
{
    g_refused.store(name);
}

// Takes the place of libsox's lookup in this executable and hands every other name on to
// libsox's own.
extern "C" const sox_effect_handler_t* sox_find_effect(const char* name)
{
    using Lookup = const sox_effect_handler_t* (*)(const char*);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "sox_find_effect"));
    const char* refused = g_refused.load();
    if (refused && name && std::strcmp(name, refused) == 0)
        return nullptr;
    return real ? real(name) : nullptr;
}
