#pragma once

namespace quorvane {

// Where a captured URL came from.
enum class CaptureOrigin { Clipboard, Browser };

} // namespace quorvane
