#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QQueue>

namespace quorvane::test {

struct ShownMessage {
    MessageKind kind;
    QString text;
    MessageButtons buttons;
};

// Records every box and dialog and gives scripted answers. A box without a scripted
// answer is closed (Answer::Closed); a file dialog without one is cancelled.
class FakeDialogs : public Dialogs {
public:
    QList<ShownMessage> messages;
    QQueue<Answer> answers;
    QList<FileDialogRequest> fileRequests;
    QQueue<std::optional<FileChoice>> fileChoices;

    Answer message(MessageKind kind, const QString &text, MessageButtons buttons) override;
    std::optional<FileChoice> saveFile(const FileDialogRequest &request) override;
    std::optional<FileChoice> openFile(const FileDialogRequest &request) override;

    QStringList texts() const;
};

} // namespace quorvane::test
