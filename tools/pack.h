// The document builder as a library, in one include for the tests and the
// tools that use much of it. Each header names its job and the file that
// defines it: the text read into code page 437 lines (pack_text.h), logo
// blocks (pack_emblem.h), binding a text into the viewer (pack_build.h), what
// a program file carries (pack_info.h), the host's files (pack_files.h,
// atomic_file.h), the failures (pack_error.h) and the command as a whole
// (pack_command_line.h).
#pragma once

#include "tools/atomic_file.h"
#include "tools/pack_build.h"
#include "tools/pack_command_line.h"
#include "tools/pack_emblem.h"
#include "tools/pack_error.h"
#include "tools/pack_files.h"
#include "tools/pack_info.h"
#include "tools/pack_text.h"
