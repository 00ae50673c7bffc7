// The update page: whatever a server answers, the version found is empty or a version a
// label shows whole.
#include "core/UpdatePage.h"

#include "FuzzSupport.h"

using namespace quorvane;
using namespace quorvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const UpdatePageText page = updatePageText(input(data, size).toByteArray());
    const QString version = publishedVersion(page);
    if (version.isEmpty())
        return 0;
    require(version.size() == 7 || (page.isVersionMember && version.size() <= 64),
            "a version is the seven characters after the marker, or a short member");
    require(std::none_of(version.begin(), version.end(), [](QChar c) { return c.category() == QChar::Other_Control; }),
            "a version holds no control character");
    return 0;
}
