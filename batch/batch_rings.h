#pragma once

// A stage thread that overstays its bound is abandoned with the rings it holds, so the
// next task must not reset and reuse them. Marks the current rings as abandoned.
void AbandonRings();

// Before each task: empties g_decodeRing and g_encodeRing, or puts fresh rings in their
// place when they are missing or were abandoned.
void PrepareRings();
