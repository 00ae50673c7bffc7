#pragma once

#include "ui/CaptureHistory.h"
#include "ui/Main.h"

#include "FakeServices.h"

namespace quorvane::test {

// The main window after its start-up, and the history window it reaches, over fake
// services.
struct MainWindows {
    FakeServices fake;
    TForm1 form{fake.services};
    TForm5 history{fake.services, form};
    MainWindows()
    {
        form.FormCreate();
        form.Form5 = &history;
    }
};

} // namespace quorvane::test
