#pragma once

#include "platform/AppPaths.h"
#include "platform/ClipboardWatcher.h"
#include "core/Connectivity.h"
#include "platform/Services.h"

#include "FakeDialogs.h"
#include "FakeLauncher.h"

#include <QTemporaryDir>

namespace quorvane::test {

class FakeConnectivity : public Connectivity {
public:
    bool online = true;
    // Nowhere unless a test names its own server: tests never reach the real service.
    QUrl ipService;
    bool isInternetConnected() const override { return online; }
    QUrl publicIPService() const override { return ipService; }
};

class FakeClipboard : public ClipboardWatcher {
public:
    ClipboardContent content;
    ClipboardContent current() const override { return content; }
    // Another program copied something.
    void copy(const QString &text, bool secret = false)
    {
        content = {!secret, secret ? QString() : text, secret, ++m_copies};
        emit changed();
    }
    void copyNonText()
    {
        content = {false, {}, false, ++m_copies};
        emit changed();
    }
    // The system tells again about the copy it told of last.
    void notifyAgain() { emit changed(); }

private:
    quint64 m_copies = 0;
};

// Fake services over a temporary program folder.
struct FakeServices {
    QTemporaryDir folder;
    FakeDialogs dialogs;
    FakeConnectivity connectivity;
    FakeClipboard clipboard;
    AppPaths paths{folder.path()};
    FakeLauncher launcher;
    BrowserChoice browserChoice;
    Services services{dialogs, connectivity, clipboard, paths, launcher, browserChoice};
};

} // namespace quorvane::test
