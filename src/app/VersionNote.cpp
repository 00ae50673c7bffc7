// The program's version, in a note section of the executable file, where
// GetFileVersion finds it without running the program.
#include "platform/FileVersion.h"

namespace {

struct VersionNote {
    std::uint32_t ownerSize = sizeof(quorvane::kVersionNoteOwner);
    std::uint32_t versionSize = sizeof(QUORVANE_VERSION);
    std::uint32_t type = quorvane::kVersionNoteType;
    // Both fields are padded to four bytes.
    alignas(4) char owner[(sizeof(quorvane::kVersionNoteOwner) + 3) / 4 * 4] = "Quorvane";
    alignas(4) char version[(sizeof(QUORVANE_VERSION) + 3) / 4 * 4] = QUORVANE_VERSION;
};
static_assert(sizeof(quorvane::kVersionNoteOwner) == sizeof("Quorvane"));

[[gnu::used, gnu::section(".note.quorvane.version")]] alignas(4) const VersionNote kVersionNote{};

} // namespace
