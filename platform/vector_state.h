#pragma once

// Marks the upper halves of the processor's vector registers unused on the calling
// thread. A new thread inherits its creator's register state: when that creator (the
// desktop program's window thread, after the toolkit's drawing code) left the upper
// halves in use, every older-style vector instruction of the encoder and the filters
// on the new thread pays for merging them, which cost the window's conversions about a
// fifth more processor time than the command line's. Does nothing on other processors.
void ClearVectorUpperState();
