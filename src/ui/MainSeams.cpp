// Operations of the main window whose real bodies arrive with their features.
#include "ui/Main.h"

namespace quorvane {

void TForm1::cySaveOptionsClick() {}

} // namespace quorvane
