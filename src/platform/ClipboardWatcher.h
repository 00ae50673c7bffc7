#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvane {

struct ClipboardContent {
    bool hasText = false;
    QString text;
    // A password manager marked the copy secret: it must never be captured.
    bool secret = false;
    // Which copy this is: another copy, even of the same text by the same program, gives
    // another number; a notice that finds the same number is not a new copy. 0 where
    // the system does not tell copies apart.
    quint64 ownership = 0;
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

// What the program that owns the clipboard offers, asked piece by piece; between two
// questions another program may take the clipboard.
class ClipboardOffer {
public:
    virtual ~ClipboardOffer() = default;
    // See ClipboardContent::ownership.
    virtual quint64 ownership() const = 0;
    virtual QStringList formats() const = 0;
    virtual QByteArray data(const QString &format) const = 0;
    // The plain text offered.
    virtual QString text() const = 0;
};

// Reads text and secret marker as one snapshot of one owner: the ownership is taken
// before and after, and a read that another copy may have mixed into is no text. A
// copy that offers no plain text (a file manager's list of files) is no text either, nor
// is a copy of local files: a text that is a "file:" address, or one offered beside a
// text/uri-list that lists only "file:" addresses. An owner that gives no formats at all
// has not answered: nothing is read, and the ownership is 0 (not yet this copy's verdict).
ClipboardContent readClipboard(const ClipboardOffer &offer);

} // namespace quorvane
