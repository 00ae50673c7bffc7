// Operations of the main window whose real bodies arrive with their features.
#include "ui/Main.h"

namespace quorvane {

// The theme itself is applied once themes exist.
void TForm1::Button1Click() {}

} // namespace quorvane
