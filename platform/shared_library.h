#pragma once

// Loads a shared library by name through the platform's search (RUNPATH $ORIGIN of the
// executable first). The handle is never released: loaded code stays for the process.
void* LoadSharedLibrary(const char* name);

void* FindSymbol(void* library, const char* name);
