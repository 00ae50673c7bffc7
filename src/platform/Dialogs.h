#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

enum class MessageKind { Warning, Error, Information, Confirmation };
enum class MessageButtons { YesNo, OK, YesCancel, YesNoAbort, Abort, Cancel };
// Closing a box without a button answers Closed; callers treat it as Abort, Cancel or No.
enum class Answer { Yes, No, OK, Cancel, Abort, Closed };

struct FileDialogRequest {
    QString title;
    QString folder;
    QString fileName;
    // Each filter in the form "Description|*.ext".
    QStringList filters;
    // Counts from 1.
    int filterIndex = 1;
    QString defaultSuffix;
    // Lists only files that may be run (and folders to reach them).
    bool executablesOnly = false;
};

struct FileChoice {
    QString path;
    // Counts from 1.
    int filterIndex = 1;
};

// Every message box and file dialog of the program.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual Answer message(MessageKind kind, const QString &text, MessageButtons buttons) = 0;
    virtual std::optional<FileChoice> saveFile(const FileDialogRequest &request) = 0;
    virtual std::optional<FileChoice> openFile(const FileDialogRequest &request) = 0;
};

} // namespace quorvane
