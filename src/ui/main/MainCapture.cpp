// The captured URL list and the clipboard capture of the main window.
#include "ui/main/Main.h"

#include "core/SortURLList.h"
#include "core/UrlListDocument.h"
#include "core/UrlListModel.h"
#include "platform/ClipboardWatcher.h"
#include "ui/history/CaptureHistory.h"
#include "ui/widgets/PanelStatusBar.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QToolButton>

#include <algorithm>

namespace quorvane {

namespace {

constexpr int kListStatePanel = 1;
constexpr int kMonitorPanel = 3;
// Up to this many URLs a full sort takes no noticeable time.
constexpr int kSortInPlace = 20000;

// What a paste on the desktop gives: the text up to its first NUL character, if any.
QString pastedText(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// The text up to the first line break, or all of it.
QString firstLine(const QString &text)
{
    const auto end = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    return text.left(end - text.cbegin());
}

// The last-capture field is one line high; laying out a copied megabyte there would
// only stall the window, so it shows the start of a long text.
constexpr qsizetype kLongestShownCapture = 2048;

QString shownCapture(const QString &text)
{
    if (text.size() <= kLongestShownCapture)
        return text;
    qsizetype cut = kLongestShownCapture;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace

void TForm1::connectCapture()
{
    connect(m_urlList, &UrlListModel::checksChanged, this, &TForm1::CheckListBoxURLClickCheck);
    connect(CheckListBoxURL->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TForm1::CheckListBoxURLClick);
    connect(m_urlList, &QAbstractItemModel::modelReset, this, &TForm1::CheckListBoxURLClickCheck);
    connect(cyAdvSpeedButton2, &QToolButton::clicked, this, &TForm1::cyAdvSpeedButton2Click);
    connect(cyAdvSpeedButton3, &QToolButton::clicked, this, &TForm1::cyAdvSpeedButton3Click);
    connect(cyDeleteChecked, &QToolButton::clicked, this, &TForm1::cyDeleteCheckedClick);

    connect(CBMonClipboard, &QCheckBox::toggled, this, &TForm1::CBMonClipboardClick);
    connect(MonClipboard, &QAction::triggered, this, &TForm1::MonClipboardClick);
    connect(CBValidateClipboardURL, &QCheckBox::toggled, this, &TForm1::CBValidateClipboardURLClick);
    connect(ValidateClipboardURL, &QAction::triggered, this, &TForm1::ValidateClipboardURLClick);
    connect(&m_services.clipboard, &ClipboardWatcher::changed, this, [this] { WMDrawClipboard(); });
    m_probe.ValidateClipboard = CBValidateClipboardURL->isChecked();
}

QString TForm1::listState() const { return SBMain->panelText(kListStatePanel); }

void TForm1::setListState(const QString &state) { SBMain->setPanelText(kListStatePanel, state); }

void TForm1::CheckListBoxURLClick()
{
    cyNavigateURL->setEnabled(CheckListBoxURL->selectionModel()->hasSelection());
}

void TForm1::CheckListBoxURLClickCheck()
{
    const bool anyTicked = m_urlList->checkedCount() > 0;
    cyDeleteChecked->setEnabled(anyTicked);
    cyValidateCheckedURL->setEnabled(anyTicked && !UrlListDocument::reportInUse());
    CheckListBoxURLClick();
}

void TForm1::cyAdvSpeedButton2Click()
{
    m_urlList->setAllChecked(true);
    CheckListBoxURLClickCheck();
}

void TForm1::cyAdvSpeedButton3Click()
{
    m_urlList->setAllChecked(false);
    CheckListBoxURLClickCheck();
}

void TForm1::cyDeleteCheckedClick()
{
    const QModelIndexList selected = CheckListBoxURL->selectionModel()->selectedIndexes();
    int selectedRow = selected.isEmpty() ? -1 : selected.first().row();
    // Taken before the deletion, whose refresh of the list buttons changes it.
    const bool validateEnabled = cyValidateCheckedURL->isEnabled();
    if (m_urlList->removeChecked(&selectedRow) == 0)
        return;
    ListModified = !m_urlList->isEmpty();
    setListState(ListModified ? QStringLiteral("Modified") : QStringLiteral("New"));
    if (selectedRow >= 0)
        CheckListBoxURL->setCurrentIndex(m_urlList->index(selectedRow));
    cyNavigateURL->setEnabled(selectedRow >= 0);
    cyDeleteChecked->setEnabled(false);
    cyValidateCheckedURL->setEnabled(validateEnabled);
}

void TForm1::capturedListSorted()
{
    CheckListBoxURL->selectionModel()->clear();
    CheckListBoxURLClickCheck();
}

QCoro::Task<> TForm1::WMDrawClipboard()
{
    QPointer<TForm1> self(this);
    // Nothing is captured once the window has closed and only the exit save runs.
    const ClipboardContent content = StartingUp || m_formClosed || !CBMonClipboard->isChecked()
        ? ClipboardContent{}
        : m_services.clipboard.current();
    // One copy is one capture, however many notices it sends.
    const bool sameCopy = content.ownership != 0 && content.ownership == m_lastCopy;
    if (content.ownership != 0)
        m_lastCopy = content.ownership;
    if (!content.hasText || content.secret || sameCopy) {
        emit captureFinished();
        co_return;
    }
    const QString pasted = pastedText(content.text);
    Memo1->setPlainText(shownCapture(pasted));
    const QString CaptureText = firstLine(pasted);

    const ProbeResult result = co_await m_probe.CheckURL(CaptureText);
    if (!self)
        co_return;
    if (result.accepted) {
        AddHistoryRecord(CaptureText, CaptureOrigin::Clipboard);
        if (Showcapture->isChecked())
            showBalloon(QStringLiteral("Captured URL"), CaptureText);
        // A list file being read would replace the list: the capture lands after it. A
        // long list that may be unsorted (a file loaded as it was) is sorted first, in
        // the background; the text then lands where a sort after its append puts it.
        co_await m_document->settled();
        if (self && m_urlList->count() > kSortInPlace)
            co_await m_document->sort();
        if (!self)
            co_return;
        // Lands in its place in the sorted list, as an append and a full sort would put it.
        AddToSortedURLList(*m_urlList, CaptureText);
        LastValidURL = CaptureText;
        ListModified = true;
        setListState(QStringLiteral("Modified"));
        CheckListBoxURL->selectionModel()->clear();
        CheckListBoxURLClickCheck();
    } else {
        Memo1->setPlainText(LastValidURL.isEmpty() ? kNoPreviousURL : shownCapture(LastValidURL));
    }
    emit captureFinished();
}

void TForm1::CBMonClipboardClick()
{
    const bool on = CBMonClipboard->isChecked();
    SBMain->setPanelText(kMonitorPanel, on ? QStringLiteral("Yes") : QStringLiteral("No"));
    MonClipboard->setChecked(on);
}

void TForm1::MonClipboardClick()
{
    // The action has already inverted its check mark.
    const bool on = MonClipboard->isChecked();
    SBMain->setPanelText(kMonitorPanel, on ? QStringLiteral("Yes") : QStringLiteral("No"));
    CBMonClipboard->setChecked(on);
}

void TForm1::CBValidateClipboardURLClick()
{
    m_probe.ValidateClipboard = CBValidateClipboardURL->isChecked();
    ValidateClipboardURL->setChecked(m_probe.ValidateClipboard);
}

void TForm1::ValidateClipboardURLClick()
{
    CBValidateClipboardURL->setChecked(ValidateClipboardURL->isChecked());
    m_probe.ValidateClipboard = CBValidateClipboardURL->isChecked();
}

void TForm1::AddHistoryRecord(const QString &url, CaptureOrigin origin)
{
    if (Form5)
        Form5->AddHistoryRecord(url, origin);
}

void TForm1::AddHistoryRecords(const QStringList &urls, CaptureOrigin origin)
{
    if (Form5)
        Form5->AddHistoryRecords(urls, origin);
}

void TForm1::showBalloon(const QString &title, const QString &text)
{
    TrayIcon1->showMessage(title, text, QSystemTrayIcon::Information);
    emit balloonShown(title, text);
}

} // namespace quorvane
