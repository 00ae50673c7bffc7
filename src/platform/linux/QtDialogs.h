#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QPointer>

class QDialog;

namespace quorvane {

// Qt's message boxes and file dialogs.
class QtDialogs : public Dialogs {
public:
    Answer message(MessageKind kind, const QString &text, MessageButtons buttons) override;
    std::optional<FileChoice> saveFile(const FileDialogRequest &request) override;
    std::optional<FileChoice> openFile(const FileDialogRequest &request) override;

    // The session is ending and nobody will answer: every open box and dialog closes as
    // if its close box was clicked, and from now on none is shown; a message goes to
    // standard error instead.
    void endSession();

private:
    int run(QDialog &dialog);
    std::optional<FileChoice> runFileDialog(const FileDialogRequest &request, int mode);

    bool m_ending = false;
    QList<QPointer<QDialog>> m_open;
};

} // namespace quorvane
