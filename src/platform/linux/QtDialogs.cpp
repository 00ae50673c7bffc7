#include "platform/linux/QtDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>

#include <cstdio>

namespace quorvane {

namespace {

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString titleOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("Warning");
    case MessageKind::Error: return QStringLiteral("Error");
    case MessageKind::Information: return QStringLiteral("Information");
    case MessageKind::Confirmation: return QStringLiteral("Confirm");
    }
    return {};
}

QMessageBox::StandardButtons buttonsOf(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::OK: return QMessageBox::Ok;
    case MessageButtons::YesCancel: return QMessageBox::Yes | QMessageBox::Cancel;
    case MessageButtons::YesNoAbort: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort;
    case MessageButtons::Abort: return QMessageBox::Abort;
    case MessageButtons::Cancel: return QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::OK;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Abort: return Answer::Abort;
    default: return Answer::Closed;
    }
}

// Tells whether a box was closed by its close box (or Alt+F4): a button or Escape ends a
// box without a close event reaching it.
class CloseBoxWatch : public QObject {
public:
    bool closed = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            closed = true;
        return false;
    }
};

// "Description|*.ext" as Qt's "Description (*.ext)"; the pattern after the bar decides.
QString qtFilter(const QString &filter)
{
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    QString description = filter.left(bar);
    const QString pattern = filter.mid(bar + 1);
    const qsizetype paren = description.lastIndexOf(u'(');
    if (paren > 0 && description.endsWith(u')'))
        description.truncate(paren);
    return description.trimmed() + QStringLiteral(" (") + pattern + u')';
}

// Folders, to get around, and the files that may be run.
class ExecutablesOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }
};

} // namespace

std::optional<FileChoice> QtDialogs::runFileDialog(const FileDialogRequest &request, int acceptMode)
{
    if (m_ending)
        return std::nullopt;
    const auto mode = QFileDialog::AcceptMode(acceptMode);
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const QString &filter : request.filters)
        filters.append(qtFilter(filter));
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.executablesOnly) {
        // The desktop's own dialog cannot take a filter model; Qt's can.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setProxyModel(new ExecutablesOnly(&dialog));
    }
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileChoice{dialog.selectedFiles().constFirst(),
                      int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

int QtDialogs::run(QDialog &dialog)
{
    m_open.append(&dialog);
    const int result = dialog.exec();
    m_open.removeAll(&dialog);
    return result;
}

Answer QtDialogs::message(MessageKind kind, const QString &text, MessageButtons buttons)
{
    if (m_ending) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(titleOf(kind)), qPrintable(QString(text).replace(u'\r', u' ')));
        return Answer::Closed;
    }
    QMessageBox box(iconOf(kind), titleOf(kind), text, buttonsOf(buttons),
                    QApplication::activeWindow());
    // Qt answers a closed Yes/No box as No; the program tells the two apart.
    CloseBoxWatch watch;
    box.installEventFilter(&watch);
    const int result = run(box);
    return watch.closed ? Answer::Closed : answerOf(result);
}

void QtDialogs::endSession()
{
    m_ending = true;
    for (const QPointer<QDialog> &dialog : std::as_const(m_open)) {
        if (dialog)
            dialog->done(-1);
    }
}

std::optional<FileChoice> QtDialogs::saveFile(const FileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<FileChoice> QtDialogs::openFile(const FileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

} // namespace quorvane
