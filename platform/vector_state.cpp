/*
 * Issues vzeroupper only where the processor reports AVX, because the instruction is invalid
 * without it.
 */
#include "platform/vector_state.h"

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("avx"))) void ZeroUpper()
{
    __builtin_ia32_vzeroupper();
}

} // namespace

void ClearVectorUpperState()
{
    if (__builtin_cpu_supports("avx"))
        ZeroUpper();
}

#else

void ClearVectorUpperState()
{
}

#endif
