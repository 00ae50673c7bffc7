#pragma once

#include "platform/ClipboardWatcher.h"

namespace quorvane {

// The system clipboard (X11 through XFixes; under Wayland only while focused).
class QtClipboardWatcher : public ClipboardWatcher {
    Q_OBJECT
public:
    explicit QtClipboardWatcher(QObject *parent = nullptr);
    ClipboardContent current() const override;
};

} // namespace quorvane
