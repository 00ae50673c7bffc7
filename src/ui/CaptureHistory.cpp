#include "ui/CaptureHistory.h"

namespace quorvane {

TForm5::TForm5(Services &services, TForm1 &mainWindow, QWidget *parent)
    : QWidget(parent), m_services(services), m_main(mainWindow)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Capture History"));
}

void TForm5::SaveHistory() {}

} // namespace quorvane
