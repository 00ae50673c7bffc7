// The lists' delegate: a long text is shown from its measured part, and of that as far as
// the view's right edge, wherever the list is scrolled sideways.
#include "ui/widgets/WidestText.h"

#include <QFontMetrics>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include "TestMain.h"

namespace test_widesttext {

using namespace quorvane;

namespace {

// Shows what the view would paint.
class ShownText : public ExtentDelegate {
public:
    using ExtentDelegate::ExtentDelegate;
    QString shown(const QListView &view, int row) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.font = view.font();
        const QModelIndex index = view.model()->index(row, 0);
        option.rect = view.visualRect(index);
        initStyleOption(&option, index);
        return option.text;
    }
};

} // namespace

class TestWidestText : public QObject {
    Q_OBJECT
private slots:
    void aLongTextIsShownAsFarAsTheViewReaches_data()
    {
        QTest::addColumn<int>("scrolled");
        QTest::newRow("at the start") << 0;
        QTest::newRow("scrolled sideways") << 3000;
        QTest::newRow("scrolled to the end") << 1'000'000;
    }
    void aLongTextIsShownAsFarAsTheViewReaches()
    {
        QFETCH(int, scrolled);
        QStringListModel model({QStringLiteral("http://short.example/"), QString(1 << 20, u'i'),
                                QString(1 << 20, u'W')});
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        ShownText delegate;
        view.setItemDelegate(&delegate);
        const QFontMetrics metrics(view.font());
        delegate.setExtent(textWidth(metrics, model.stringList().at(2)) + 25);
        view.resize(250, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.horizontalScrollBar()->maximum() > 0);
        view.horizontalScrollBar()->setValue(scrolled);
        const int right = view.horizontalScrollBar()->value() + view.viewport()->width();

        QCOMPARE(delegate.shown(view, 0), QStringLiteral("http://short.example/"));
        for (int row : {1, 2}) {
            const QString shown = delegate.shown(view, row);
            QVERIFY(shown.size() <= kMeasuredLength);
            // Reaches the edge, unless the measured part ends before it.
            QVERIFY(shown.size() == kMeasuredLength || metrics.horizontalAdvance(shown) >= right);
        }
        // Narrow characters take more of the text than wide ones, up to the measured part.
        QVERIFY(delegate.shown(view, 1).size() >= delegate.shown(view, 2).size());
        if (scrolled == 0)
            QVERIFY(delegate.shown(view, 2).size() < kMeasuredLength);
    }
};

QUORVANE_TEST_MAIN(TestWidestText)

} // namespace test_widesttext

#include "test_widesttext.moc"
