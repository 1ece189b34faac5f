#pragma once

// While set, libsox cannot find the named effect (a stand-in that fails the chain's
// building); null restores libsox's own lookup.
void RefuseSoxEffect(const char* name);
