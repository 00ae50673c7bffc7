#pragma once

#include "ui/history/CaptureHistory.h"
#include "ui/main/Main.h"
#include "ui/report/ValidateURLResult.h"

#include "FakeServices.h"

namespace quorvane::test {

// The main window after its start-up, and the report and history windows it reaches,
// over fake services.
struct MainWindows {
    FakeServices fake;
    TForm1 form{fake.services};
    TForm2 report{fake.services, form};
    TForm5 history{fake.services, form};
    MainWindows()
    {
        form.FormCreate();
        form.Form2 = &report;
        form.Form5 = &history;
    }
};

} // namespace quorvane::test
