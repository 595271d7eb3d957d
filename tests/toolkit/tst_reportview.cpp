/*
 * Drives tk::ReportView through showing 1000 lines, reaching the end of a line wider than the
 * panel, copying the chosen lines in row order, appending with scrolling to the end, and clearing.
 */
#include "common/testreg.h"
#include "toolkit/reportview.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QtTest>

// The report panel shows, scrolls to and copies the lines it was given.
class ReportViewTest : public QObject {
    Q_OBJECT

private slots:
    void showsScrollsAndCopiesLines()
    {
        tk::ReportView view;
        // A fixed-pitch font gives every character the width of 'W', so the reach check below is
        // exact.
        view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QStringList lines;
        for (int i = 0; i < 1000; ++i)
            lines << QStringLiteral("line %1").arg(i);
        // 400 'W' plus "END" make 403 characters.
        lines[500] = QString(400, QLatin1Char('W')) + QStringLiteral("END"); // wider than the panel
        view.setLines(lines);
        QCOMPARE(view.model()->rowCount(), 1000);
        QCOMPARE(view.lines(), lines);
        QCOMPARE(view.toPlainText(), lines.join(u'\n'));
        QCOMPARE(view.model()->index(999, 0).data().toString(), QStringLiteral("line 999"));
        // Lets the view update its scroll bar ranges after setLines.
        QApplication::processEvents();
        // The end of the widest line can be scrolled to.
        const int cell = view.fontMetrics().horizontalAdvance(QLatin1Char('W'));
        // The scroll range plus the visible width must cover 403 character cells; a failure prints
        // the maximum.
        QVERIFY2(view.horizontalScrollBar()->maximum() + view.viewport()->width() >= 403 * cell,
                 qPrintable(QString::number(view.horizontalScrollBar()->maximum())));

        // Copy gives the chosen lines in their order, whatever the order of choosing.
        view.selectionModel()->select(view.model()->index(7, 0), QItemSelectionModel::Select);
        view.selectionModel()->select(view.model()->index(2, 0), QItemSelectionModel::Select);
        QCOMPARE(view.selectedText(), QStringLiteral("line 2\nline 7"));
        view.setFocus();
        QTest::keySequence(&view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 2\nline 7"));
        QTest::keySequence(&view, QKeySequence::SelectAll);
        QTest::keySequence(&view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), lines.join(u'\n'));

        // Appended lines follow and are scrolled into view.
        view.appendLine(QString());
        view.appendLine(QStringLiteral("Saved to file: /tmp/x.TXT"));
        QApplication::processEvents();
        QCOMPARE(view.lines().size(), 1002);
        QCOMPARE(view.lines().last(), QStringLiteral("Saved to file: /tmp/x.TXT"));
        // Appending scrolls to the bottom; the check that the maximum is above 0 shows there was
        // something to scroll.
        QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
        QVERIFY(view.verticalScrollBar()->maximum() > 0);

        view.clear();
        QCOMPARE(view.model()->rowCount(), 0);
        QCOMPARE(view.toPlainText(), QString());
    }
};
QUORVEL_TEST(ReportViewTest)
#include "tst_reportview.moc"
