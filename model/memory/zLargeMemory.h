#pragma once

#include <QString>

// Hints for buffers of many megabytes: a script, a model's text. On some
// machines, virtual ones above all, each fault on a fresh 4 KB page costs
// tens of microseconds, so a buffer of 40 MB filled page by page spends a
// quarter of a second in faults before anything is computed. Backed by huge
// pages the same buffer takes twenty faults. The hints change no contents and
// fail quietly where the system does not heed them; parts of a buffer that
// do not span a whole huge page are left as they are.

// For a buffer that is about to be written whole: asks for huge pages and
// has it made ready in one call.
void AdviseLargeBuffer(void* data, qsizetype size);

// Reserves room for `capacity` characters in `text` and, when that is large,
// asks for huge pages for it: only those, not made ready, since capacity that
// is never written should cost no memory. Keeps what `text` holds.
void ReserveLargeText(QString& text, qsizetype capacity);
