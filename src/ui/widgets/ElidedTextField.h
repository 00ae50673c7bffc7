#pragma once

#include <QPlainTextEdit>

namespace quorvane {

// A one-line field that shows a text for reading only: its first line whole, cut with an
// ellipsis when it is wider than the field (never a scroll bar over the letters). Tab
// moves on to the next control.
class ElidedTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ElidedTextField(QWidget *parent = nullptr);
    // The text as it is drawn: the first line, elided to the field's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};

} // namespace quorvane
