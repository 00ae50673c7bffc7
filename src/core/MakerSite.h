#pragma once

#include <QString>
#include <QUrl>

namespace quorvane {

// The maker's addresses that the program knows. The update window and the About box
// take them as one value, so tests can point them at a local server.
struct MakerSite {
    // The page that publishes the latest version after its marker line.
    QUrl updatePage;
    // The page the user reads about what each version changed.
    QUrl updateLog;
    // Ends with "/"; the archive's name is appended.
    QString downloadFolder;
    QUrl homePage;
    QString authorEmail;
};

inline const MakerSite kMakerSite{
    QUrl(QStringLiteral("https://quillmoor.example/quorvane/update.html")),
    QUrl(QStringLiteral("https://quillmoor.example/quorvane/updatelog.html")),
    QStringLiteral("https://quillmoor.example/quorvane/download/"),
    QUrl(QStringLiteral("https://quillmoor.example/quorvane/")),
    QStringLiteral("author@quillmoor.example"),
};

} // namespace quorvane
