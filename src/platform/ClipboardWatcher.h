#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

struct ClipboardContent {
    bool hasText = false;
    QString text;
    // A password manager marked the copy secret: it must never be captured.
    bool secret = false;
};

// Tells when the clipboard changes and what it holds.
class ClipboardWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual ClipboardContent current() const = 0;

signals:
    void changed();
};

} // namespace quorvane
