#pragma once

#include "platform/ClipboardWatcher.h"

#include <memory>

namespace quorvane {

// The system clipboard (X11 through XFixes; under Wayland only while focused). On X11
// a connection of its own counts the changes of the clipboard's owner, which tells
// copies apart and shows when another copy came in the middle of a read.
class QtClipboardWatcher : public ClipboardWatcher {
    Q_OBJECT
public:
    explicit QtClipboardWatcher(QObject *parent = nullptr);
    ~QtClipboardWatcher() override;
    ClipboardContent current() const override;

private:
    class OwnerChanges;
    std::unique_ptr<OwnerChanges> m_ownerChanges;
};

} // namespace quorvane
