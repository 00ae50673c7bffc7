#pragma once

#include <QString>
#include <cstdint>

namespace quorvane {

// A program file carries its version as an ELF note of this owner and type, whose
// description is the version text.
inline constexpr char kVersionNoteOwner[] = "Quorvane";
inline constexpr std::uint32_t kVersionNoteType = 1;

// The version a program file carries, with blanks and control characters trimmed; empty
// for a file without one, a file that is not an ELF file, a file that cannot be read.
// Reads only the file's headers and notes, so a file of any size answers at once.
QString GetFileVersion(const QString &path);

} // namespace quorvane
