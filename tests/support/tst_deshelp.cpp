/*
 * Checks the support-information window: its first memo shows eleven lines of notice text, version
 * items and date, and its second shows one encrypted line between begin and end markers.
 * Decrypting that line with the cipher settings in supportDeskDecrypt must give back the first
 * block byte for byte, and afterwards the window's cipher must hold no key. Other tests check the
 * window's widgets and infoLines with filled and empty version items. The last test checks that
 * the main screen's RequestHelp1 action opens the window modally and destroys it when it closes.
 */
#include "admin/Unit3.h"
#include "app/Unit1.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "support/Des.h"
#include "support/Deshelp.h"
#include "toolkit/prompts.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Finds a memo by object name; a missing child gives null, which memoLines turns into an empty
// list.
QPlainTextEdit *memo(const QWidget &w, const char *name)
{
    return w.findChild<QPlainTextEdit *>(QLatin1String(name));
}

QStringList memoLines(const QPlainTextEdit *memo)
{
    // Splits on LF only and keeps empty parts, so blank lines count; a trailing LF would add an
    // empty last entry.
    return memo ? memo->toPlainText().split(QLatin1Char('\n')) : QStringList();
}

// What the support desk does with block 2.
QByteArray supportDeskDecrypt(const QByteArray &block)
{
    TDES des;
    // ECB uses no IV, so the key string alone must reproduce block 2; the mode and string mode
    // must match the ones used to make it, or the byte comparison in blockTwoDecryptsToBlockOne
    // fails.
    des.setCipherMode(TDES::ECB);
    des.setStringMode(TDES::smEncode);
    des.InitialiseString("19970823");
    QByteArray plain;
    des.DecString(block, plain);
    return plain;
}

} // namespace

class TestDeshelp : public QObject {
    Q_OBJECT
private slots:
    void blockTwoDecryptsToBlockOne();
    void windowLayout();
    void elevenLinesWhateverTheVersionItems_data();
    void elevenLinesWhateverTheVersionItems();
    void requestHelpOpensTheWindow();
};

void TestDeshelp::blockTwoDecryptsToBlockOne()
{
    // No parent and no show: the constructor alone fills both memos and clears the cipher's key.
    Tdeshelp w(nullptr);
    const QString date = QStringLiteral("DATE: ") + ulib::shortDateText(QDate::currentDate());

    const QStringList block1 = memoLines(memo(w, "Memo1"));
    const QByteArray expected = "The following information is what's being encrypted.\r\n"
                                "The information from block 2 must be copied into the TOP\r\n"
                                "of the e-mail message requesting assistance.  If this\r\n"
                                "this information isn't provided, or doesn't decrypt correctly\r\n"
                                "no assistance will be provided.  Also the version requirements\r\n"
                                "outlined in the EULA applies.\r\n"
                                "\r\n"
                                "File Description: " +
                                ulib::_ulib_Get_Versioning_Info(QStringLiteral("FileDescription")).toUtf8() +
                                "\r\n"
                                "File Version:     " +
                                ulib::_ulib_Get_Versioning_Info(QStringLiteral("FileVersion")).toUtf8() +
                                "\r\n"
                                "\r\n" +
                                date.toUtf8() + "\r\n";
    QCOMPARE(block1.size(), 11);
    // The memo holds LF ends and no final break, so expected's CR LF become LF and the LF dropped
    // by the split is added back.
    QCOMPARE(block1.join(QLatin1Char('\n')).toUtf8() + '\n', QByteArray(expected).replace("\r\n", "\n"));
    // Without this, an empty version on both sides would still compare equal.
    QVERIFY(!ulib::_ulib_Get_Versioning_Info(QStringLiteral("FileVersion")).isEmpty());

    const QStringList block2 = memoLines(memo(w, "Memo2"));
    QCOMPARE(block2.size(), 3);
    QCOMPARE(block2[0], QStringLiteral(">>>>> Begin encrypted info <<<<<"));
    QCOMPARE(block2[2], QStringLiteral(">>>>> End encrypted info <<<<<"));
    const QString encrypted = block2[1];
    // The line holds only letters, digits, '-' and '+', so it survives pasting into an e-mail; a
    // failure prints the line.
    QVERIFY2(QRegularExpression(QStringLiteral("^[-+0-9A-Za-z]+$")).match(encrypted).hasMatch(),
             qPrintable(encrypted));

    // Byte for byte, the CR LF line ends included.
    QCOMPARE(supportDeskDecrypt(encrypted.toLatin1()), expected);

    // The key and IV are gone once the block is made.
    QCOMPARE(w.DES1->CipherMode(), TDES::ECB);
    QByteArray out;
    // DES1 keeps ECB mode but must refuse to encrypt; if EncString returns, QFAIL ends the test.
    try {
        w.DES1->EncString("x", out);
        QFAIL("the cipher still holds a key");
    } catch (const EKeyError &e) {
        QCOMPARE(e.message(), QStringLiteral("DES: Key not set"));
    }
}

void TestDeshelp::windowLayout()
{
    Tdeshelp w(nullptr);
    // Shown so that the hidden state of Button1 is real and not only the default of an unshown
    // window.
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("PROGRAM INFO MUST BE SUBMITTED FOR SUPPORT"));
    for (const char *name : {"Memo1", "Memo2"}) {
        QPlainTextEdit *m = memo(w, name);
        QVERIFY(m);
        QVERIFY(m->isReadOnly());
        // Every character as wide as the next (the font's own pitch flag is unreliable).
        const QFontMetricsF metrics(m->font());
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
        // Checked for both memos, as the loop covers Memo1 and Memo2.
        QCOMPARE(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    auto *button = w.findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(button);
    QVERIFY(!button->isVisible());
    // DES1 is a named child of the window, so the member and the child found by name are the same
    // object.
    QCOMPARE(w.findChild<TDES *>(QStringLiteral("DES1")), w.DES1);
}

void TestDeshelp::elevenLinesWhateverTheVersionItems_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("line8");
    QTest::addColumn<QString>("line9");

    QTest::newRow("both set") << "Records keeper"
                              << "4.0.3.30"
                              << "File Description: Records keeper"
                              << "File Version:     4.0.3.30";
    QTest::newRow("both empty") << ""
                                << ""
                                << "File Description: "
                                << "File Version:     ";
    QTest::newRow("description empty") << ""
                                       << "1.2"
                                       << "File Description: "
                                       << "File Version:     1.2";
}

void TestDeshelp::elevenLinesWhateverTheVersionItems()
{
    QFETCH(QString, description);
    QFETCH(QString, version);
    QFETCH(QString, line8);
    QFETCH(QString, line9);

    const QStringList lines = Tdeshelp::infoLines(description, version, QDate(2024, 1, 5));
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[6], QString());
    QCOMPARE(lines[7], line8);
    QCOMPARE(lines[8], line9);
    QCOMPARE(lines[9], QString());
    QCOMPARE(lines[10], QStringLiteral("DATE: 1/5/2024"));
}

void TestDeshelp::requestHelpOpensTheWindow()
{
    fixtures::AppDatabase db;
    // Collects error prompts instead of showing them; they are checked at the end.
    tk::ScriptedPrompts prompts;
    TMain_Screen2 mainScreen;
    // The action's code reaches the screens through these globals; they point at stack objects, so
    // both are reset right after trigger.
    Main_Screen2 = &mainScreen;
    TCreate_Tables createTables(&mainScreen);
    Create_Tables = &createTables;

    auto *requestHelp = mainScreen.findChild<QAction *>(QStringLiteral("RequestHelp1"));
    QVERIFY(requestHelp);
    QVERIFY(requestHelp->isEnabled());
    QString title;
    QStringList block2;
    // The window is modal, so trigger blocks in its event loop; this zero timer runs inside that
    // loop, records the title and block 2, then rejects the window so trigger returns. If no
    // Tdeshelp is active, nothing is recorded and the title comparison fails.
    QTimer::singleShot(0, this, [&] {
        if (auto *w = qobject_cast<Tdeshelp *>(QApplication::activeModalWidget())) {
            title = w->windowTitle();
            block2 = memoLines(memo(*w, "Memo2"));
            w->reject();
        }
    });
    requestHelp->trigger();
    Create_Tables = nullptr;
    Main_Screen2 = nullptr;

    QCOMPARE(title, QStringLiteral("PROGRAM INFO MUST BE SUBMITTED FOR SUPPORT"));
    QCOMPARE(block2.size(), 3);
    QVERIFY(mainScreen.findChildren<Tdeshelp *>().isEmpty()); // destroyed when closed
    QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(QLatin1Char('|'))));
}

QUORVEL_TEST(TestDeshelp)
#include "tst_deshelp.moc"
