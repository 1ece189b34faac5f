#pragma once
#include "protocol/records.h"

#include <taglib/tiostream.h>

// The tag items of the MP4 file behind `stream` (its ilst: texts, numbers, comment,
// compilation flag, covers), bounded as the tag record allows. An item that is damaged or
// too large is left out with a warning; a file without a tag list gives an empty record.
reader::TagRecord ReadMp4Tags(TagLib::IOStream& stream);
