#pragma once

#include "platform/Dialogs.h"

class QWidget;

namespace quorvane {

// Qt's message boxes and file dialogs.
class QtDialogs : public Dialogs {
public:
    Answer message(MessageKind kind, const QString &text, MessageButtons buttons) override;
    std::optional<FileChoice> saveFile(const FileDialogRequest &request) override;
    std::optional<FileChoice> openFile(const FileDialogRequest &request) override;
};

} // namespace quorvane
