/*
 * Each call stores its request and then takes the next scripted answer from the front of its
 * queue; an empty queue gives Answer::Closed or no file choice. saveFile and openFile share one
 * request list and one choice queue, so a script lists file answers in call order across both.
 */
#include "FakeDialogs.h"

namespace quorvane::test {

Answer FakeDialogs::message(MessageKind kind, const QString &text, MessageButtons buttons)
{
    messages.append({kind, text, buttons});
    return answers.isEmpty() ? Answer::Closed : answers.dequeue();
}

std::optional<FileChoice> FakeDialogs::saveFile(const FileDialogRequest &request)
{
    fileRequests.append(request);
    return fileChoices.isEmpty() ? std::nullopt : fileChoices.dequeue();
}

std::optional<FileChoice> FakeDialogs::openFile(const FileDialogRequest &request)
{
    fileRequests.append(request);
    return fileChoices.isEmpty() ? std::nullopt : fileChoices.dequeue();
}

QStringList FakeDialogs::texts() const
{
    QStringList result;
    for (const ShownMessage &message : messages)
        result.append(message.text);
    return result;
}

} // namespace quorvane::test
