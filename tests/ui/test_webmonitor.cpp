// The integrated browser's window, its list and its harvest of a page's links, with the real web engine on pages of a local server.
#include "WebMonitorFixture.h"
#include "TestMain.h"

namespace test_webmonitor {

using namespace quorvane;
using namespace quorvane::test;

// LocalSite provides the local server (m_server) and url(), which turns a path into an address on
// that server.
class TestWebMonitor : public QObject, LocalSite {
    Q_OBJECT

private slots:
    // Runs first: no browser has been shown in this process yet.
    void theEngineComesWithTheFirstShowing()
    {
        Browser b;
        QVERIFY(!b.nav.isVisible());
        QVERIFY(!b.nav.engine());
        // webEngineMapped tells whether the web engine has been loaded into the process; before
        // the first showing it must not be.
        QVERIFY2(!webEngineMapped(), "a browser that was never shown loaded the web engine");
        // The main form's button 6 is what shows the browser window, and the engine is only loaded
        // at that point.
        b.windows.form.cyAdvSpeedButton6->click();
        QVERIFY(b.nav.isVisible());
        QVERIFY(b.nav.engine());
        QVERIFY(webEngineMapped());
        QCOMPARE(b.nav.Edit1->text(), QStringLiteral("about:blank"));
        QCOMPARE(b.nav.SBMain->panelText(0), QStringLiteral("URL Count:"));
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("0"));
        // The browser's validate button shares its accessible name with the main form's
        // validate-ticked button.
        QCOMPARE(b.nav.cyValidateURL->accessibleName(), b.windows.form.cyValidateCheckedURL->accessibleName());
        // Before any navigation only these can act.
        for (QToolButton *button : b.nav.Panel4->findChildren<QToolButton *>()) {
            // Only the tick commands, speed buttons 1 to 3 and Navigate are expected to be
            // enabled; every button must also have an accessible name.
            const bool enabled = QStringList{"cyCheckAll", "cyUncheckAll", "cyAdvSpeedButton1", "cyAdvSpeedButton2",
                                             "cyAdvSpeedButton3", "cyNavigate"}
                                     .contains(button->objectName());
            QVERIFY2(button->isEnabled() == enabled, qPrintable(button->objectName()));
            QVERIFY(!button->accessibleName().isEmpty());
        }
    }

    void singleFrameHarvestTakesEveryLinkInDocumentOrder()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        // A ticked "/a" is put in the list before the harvest, to show that it merges with the
        // harvested "/a" and that its tick is lost in the sort.
        b.nav.urlList().append(url("/a"));
        b.nav.urlList().setChecked(0, true);
        QVERIFY(navigateTo(b.nav, url("/links")));
        QVERIFY(b.nav.cyPageCapture->isEnabled());
        QVERIFY(b.nav.cyRefresh->isEnabled());
        QVERIFY(!b.nav.cyStop->isEnabled());
        QCOMPARE(b.nav.SBNav->currentMessage(), url("/links"));

        // false means only the top document is read; framesAreWalkedDepthFirst shows that true
        // also walks the frames.
        QVERIFY(harvest(b.nav, false));
        // One record per occurrence, in the page's order; anchors without an address and
        // areas without one are no links.
        const QStringList occurrences{url("/b"), url("/a"), url("/b"), "mailto:someone@example.org",
                                      "javascript:void(0)", url("/links#top"), url("/area"), url("/b")};
        QCOMPARE(b.records(), occurrences);
        // Every record is marked as coming from the Browser; the mailto and javascript links have
        // no host, so their domain is "N/A".
        QCOMPARE(b.records(ColOrigin), QStringList(occurrences.size(), "Browser"));
        QCOMPARE(b.records(ColDomain),
                 (QStringList{"127.0.0.1", "127.0.0.1", "127.0.0.1", "N/A", "N/A", "127.0.0.1", "127.0.0.1", "127.0.0.1"}));
        QCOMPARE(b.records(ColValidate).at(3), QStringLiteral("N/A"));
        // One item per address, sorted, the ticks gone with the sort.
        QCOMPARE(b.list(), (QStringList{url("/a"), url("/area"), url("/b"), url("/links#top"), "javascript:void(0)",
                                        "mailto:someone@example.org"}));
        QCOMPARE(b.nav.urlList().checkedCount(), 0);
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("6"));
        QVERIFY(!b.nav.cyDelete->isEnabled());
        QVERIFY(!b.nav.cyValidateURL->isEnabled());
        // Above 25, the margin that longAndManyLinksAreAllTaken adds to the measured text width in
        // its upper bound.
        QVERIFY(b.nav.horizontalExtent() > 25);
    }

    void aPageWithoutLinksStillSortsTheList()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        // alpha and Alpha differ only in case, so the sort that follows even an empty harvest
        // reduces the three items to alpha and zeta.
        b.nav.urlList().append(QStringList{QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("Alpha")});
        b.nav.urlList().setChecked(0, true);
        QVERIFY(navigateTo(b.nav, url("/empty")));
        QVERIFY(harvest(b.nav, false));
        QCOMPARE(b.list(), (QStringList{"alpha", "zeta"}));
        QCOMPARE(b.nav.urlList().checkedCount(), 0);
        QVERIFY(!b.nav.cyDelete->isEnabled());
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("2"));
        QVERIFY(b.records().isEmpty());
    }

    void framesAreWalkedDepthFirst()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url("/frames")));
        // The address bar and the status show the page's address, not a frame's.
        QCOMPARE(b.nav.SBNav->currentMessage(), url("/frames"));
        QCOMPARE(b.nav.Edit1->text(), url("/frames"));

        // The frameset page itself has no links, so a harvest without frames yields nothing.
        QVERIFY(harvest(b.nav, false));
        QVERIFY(b.list().isEmpty());
        QVERIFY(b.records().isEmpty());

        // With frames, the walk goes depth-first and gives x1 to x4 in order; they are already
        // sorted and distinct, so the list equals the records.
        QVERIFY(harvest(b.nav, true));
        QCOMPARE(b.records(), (QStringList{url("/x1"), url("/x2"), url("/x3"), url("/x4")}));
        QCOMPARE(b.list(), b.records());
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("4"));
    }

    void aFrameOfAnotherOriginEndsTheWalkUnsorted()
    {
        Browser b;
        QVERIFY(shown(b.nav));
        b.nav.urlList().append(QStringLiteral("zzz"));
        QVERIFY(navigateTo(b.nav, url("/mixed")));
        // The walk stops at the frame from another origin, keeping m1 and x3; no dialog appears
        // and no sort happens, so "zzz" stays first and the new items follow.
        QVERIFY(harvest(b.nav, true));
        QVERIFY(b.fake().dialogs.messages.isEmpty());
        QCOMPARE(b.records(), (QStringList{url("/m1"), url("/x3")}));
        QCOMPARE(b.list(), (QStringList{"zzz", url("/m1"), url("/x3")}));
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("3"));
    }

    // Pages of many links and of very long links: every link reaches the list and the
    // history, and a long text widens the list's scrolling by its measured part only.
    void longAndManyLinksAreAllTaken_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("length");
        // Row one has 100,000 links of short length; row two has 4 links, each padded by 1 MB of
        // 'w'.
        QTest::newRow("100,000 links") << 100'000 << 0;
        QTest::newRow("links of 1 MB") << 4 << (1 << 20);
    }
    void longAndManyLinksAreAllTaken()
    {
        QFETCH(int, links);
        QFETCH(int, length);
        const QByteArray path = "/many-" + QByteArray::number(links);
        QByteArray page = "<html><body>";
        QStringList expected;
        for (int i = 0; i < links; ++i) {
            // i % (links / 2 + 1) repeats addresses: 100,000 links give 50,001 distinct ones, and
            // 4 links with a modulus of 3 give 0, 1, 2, 0, so 3 distinct ones.
            const QByteArray href = "/l/" + QByteArray::number(i % (links / 2 + 1)) + QByteArray(length, 'w');
            page += "<a href='" + href + "'>l</a>\n";
            expected.append(url(href.constData()));
        }
        m_server.answer(path, HttpTestServer::html(page + "</body></html>"));
        Browser b;
        QVERIFY(shown(b.nav));
        QVERIFY(navigateTo(b.nav, url(path)));
        QVERIFY(harvest(b.nav, false));
        // History holds one entry per link plus two others.
        QCOMPARE(b.history().count() - 2, links);
        // sortedURLTexts applies the list's own de-duplicating sort to every expected occurrence.
        QCOMPARE(b.list(), sortedURLTexts(expected));
        QCOMPARE(b.nav.SBMain->panelText(1), QString::number(b.list().size()));
        const QFontMetrics metrics(b.nav.CheckListBoxURL->font());
        QVERIFY(b.nav.horizontalExtent() > 25);
        // Only the first kMeasuredLength + 1 characters of a text are measured for width, plus the
        // margin of 25, so a 1 MB link cannot widen the scroll range without bound.
        QVERIFY(b.nav.horizontalExtent() <= metrics.horizontalAdvance(QString(kMeasuredLength + 1, u'w')) + 25);
    }

    void listCommands()
    {
        Browser b;
        // Ticking on an empty list changes nothing.
        b.nav.cyCheckAll->click();
        QVERIFY(!b.nav.cyDelete->isEnabled());

        b.nav.urlList().append(QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")});
        b.nav.urlList().setChecked(1, true);
        QVERIFY(b.nav.cyDelete->isEnabled());
        QVERIFY(b.nav.cyValidateURL->isEnabled());
        // Delete removes the ticked "a" and keeps the rest in their unsorted order c, b, d.
        b.nav.cyDelete->click();
        QCOMPARE(b.list(), (QStringList{"c", "b", "d"}));
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("3"));
        QVERIFY(!b.nav.cyDelete->isEnabled());

        b.nav.CheckListBoxURL->setCurrentIndex(b.nav.urlList().index(1));
        // Deleteselected acts on the current row (row 1, "b"), not on the ticks.
        b.nav.Deleteselected1->trigger();
        QCOMPARE(b.list(), (QStringList{"c", "d"}));
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("2"));

        // The sorted mode keeps the order as items arrive; duplicates and ticks stay.
        b.nav.urlList().setChecked(0, true);
        // In sorted mode the existing c, d stays as it is, and incoming B and c are inserted in
        // order; duplicates and the one tick are kept.
        b.nav.Sortedlist1->trigger();
        QVERIFY(b.nav.Sortedlist1->isChecked());
        QCOMPARE(b.list(), (QStringList{"c", "d"}));
        b.nav.urlList().append(QStringList{QStringLiteral("B"), QStringLiteral("c")});
        // QTRY waits because the insertion completes only once events have been processed.
        QTRY_COMPARE(b.list(), (QStringList{"B", "c", "c", "d"}));
        QCOMPARE(b.nav.urlList().checkedCount(), 1);
        b.nav.Sortedlist1->trigger();
        b.nav.urlList().append(QStringLiteral("a"));
        // With sorted mode off, "a" is appended at the end; processEvents lets any pending
        // insertion run before the check.
        QCoreApplication::processEvents();
        QCOMPARE(b.list().last(), QStringLiteral("a"));

        // Clearing asks nothing, even with ticked items.
        b.nav.cyCheckAll->click();
        QVERIFY(b.nav.cyDelete->isEnabled());
        // The menu's hint reaches the window's hint panel.
        b.nav.Clearlist1->hover();
        QCOMPARE(b.nav.HintPanel->text(), QStringLiteral("Delete the content of the list without prompt message"));
        b.nav.Clearlist1->trigger();
        QVERIFY(b.list().isEmpty());
        QVERIFY(!b.nav.cyDelete->isEnabled());
        QVERIFY(!b.nav.cyValidateURL->isEnabled());
        QCOMPARE(b.nav.SBMain->panelText(1), QStringLiteral("0"));
        QVERIFY(b.fake().dialogs.messages.isEmpty());
    }

    void theListWidthStaysWithinTheWindow()
    {
        Browser b;
        b.nav.show();
        // The slider's minimum equals the list panel's width of 249; a resize to 500 by 400 is
        // held at a minimum of 784 by 555.
        QCOMPARE(b.nav.TBResize->minimum(), 249);
        QCOMPARE(b.nav.Panel1->width(), 249);
        b.nav.resize(500, 400);
        QCOMPARE(b.nav.size(), QSize(784, 555));

        b.nav.resize(1100, 700);
        // The slider's maximum tracks the window width minus 10 (1100 gives 1090, 900 gives 890),
        // and shrinking the window pulls both the value and the panel's width down to the new
        // maximum.
        QTRY_COMPARE(b.nav.TBResize->maximum(), 1090);
        b.nav.TBResize->setValue(1000);
        QCOMPARE(b.nav.Panel1->width(), 1000);
        b.nav.resize(900, 700);
        QTRY_COMPARE(b.nav.TBResize->maximum(), 890);
        QCOMPARE(b.nav.TBResize->value(), 890);
        QCOMPARE(b.nav.Panel1->width(), 890);
        // A value below the minimum is clamped, so the panel stays at 249.
        b.nav.TBResize->setValue(100);
        QCOMPARE(b.nav.Panel1->width(), 249);
    }

    void placementComesFromThePreferencesAndGoesBackToThem()
    {
        Browser b;
        {
            PreferencesFile ini(b.fake().paths.preferencesFile());
            ini.writeInt(QStringLiteral("WB Placement"), QStringLiteral("Top"), 3);
            ini.writeInt(QStringLiteral("WB Placement"), QStringLiteral("Left"), 4);
            ini.writeInt(QStringLiteral("WB Placement"), QStringLiteral("Width"), 900);
            ini.writeInt(QStringLiteral("WB Placement"), QStringLiteral("Height"), 700);
            QVERIFY(ini.save());
        }
        // Width and Height are the outer size: the window's frame is inside them.
        TFormNav nav(b.fake().services, b.windows.form);
        // The stored size of 900 by 700 is the outer frame; on this setup the frame takes up 16 by
        // 39, leaving a client size of 884 by 661. Left and Top become x = 4 and y = 3.
        QCOMPARE(nav.size(), QSize(884, 661));
        QCOMPARE(nav.outerSize(), QSize(900, 700));
        QCOMPARE(nav.pos(), QPoint(4, 3));
        nav.show();
        // The first showing centres the window; only the size is kept.
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        // The window is centred on the available desktop; std::max keeps its top-left corner on
        // screen when it is larger than the desktop.
        QCOMPARE(nav.pos(), QPoint(std::max(desktop.x(), desktop.x() + (desktop.width() - nav.frameGeometry().width()) / 2),
                                   std::max(desktop.y(), desktop.y() + (desktop.height() - nav.frameGeometry().height()) / 2)));

        // Pointing FormNav at this window makes saving the options write back its placement.
        b.windows.form.FormNav = &nav;
        nav.resize(800, 600);
        b.windows.form.cySaveOptionsClick();
        PreferencesFile saved(b.fake().paths.preferencesFile());
        saved.load();
        // A client size of 800 by 600 is saved as an outer size of 816 by 639, adding the same 16
        // by 39 frame as on load.
        QCOMPARE(saved.readInt(QStringLiteral("WB Placement"), QStringLiteral("Width"), 0), 816);
        QCOMPARE(saved.readInt(QStringLiteral("WB Placement"), QStringLiteral("Height"), 0), 639);
        QCOMPARE(saved.readInt(QStringLiteral("WB Placement"), QStringLiteral("Left"), -1), nav.pos().x());
    }
};

QUORVANE_TEST_MAIN(TestWebMonitor)

} // namespace test_webmonitor

#include "test_webmonitor.moc"
