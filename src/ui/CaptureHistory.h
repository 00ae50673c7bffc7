#pragma once

#include "platform/Services.h"

#include <QWidget>

namespace quorvane {

class TForm1;

// The capture history window.
class TForm5 : public QWidget {
    Q_OBJECT
public:
    TForm5(Services &services, TForm1 &mainWindow, QWidget *parent = nullptr);

    // Writes the history to its default file without questions.
    void SaveHistory();

private:
    Services &m_services;
    TForm1 &m_main;
};

} // namespace quorvane
