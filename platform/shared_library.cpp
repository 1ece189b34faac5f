/*
 * Wraps dlopen and dlsym; a null library gives null without reaching dlsym.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

void* LoadSharedLibrary(const char* name)
{
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(void* library, const char* name)
{
    return library ? dlsym(library, name) : nullptr;
}
