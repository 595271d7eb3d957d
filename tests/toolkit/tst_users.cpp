// The embedded engine for an ordinary user on a machine where someone else
// (root, a server) already used it: the program keeps its own lock folder.
#include "common/testreg.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <pwd.h>
#include <unistd.h>

class OrdinaryUserTest : public QObject {
    Q_OBJECT
private slots:
    void anotherUserCreatesAndUsesADatabase()
    {
        QTemporaryDir home(QStringLiteral("/tmp/quorvel-user-XXXXXX"));
        QVERIFY(home.isValid());
        QStringList program{QStringLiteral(QUORVEL_FBPROBE), home.filePath(QStringLiteral("x.gdb"))};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("HOME"), home.path());
        uid_t uid = getuid();
        if (uid == 0) {
            // As root, run the probe as "nobody" after root itself used the
            // engine's default lock folder (which nobody cannot write).
            const passwd *nobody = getpwnam("nobody");
            if (!nobody)
                QSKIP("no user 'nobody' on this machine");
            uid = nobody->pw_uid;
            QVERIFY(::chown(QFile::encodeName(home.path()).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
            program = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                  QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                      program;
        }
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(program.first(), program.mid(1));
        QVERIFY(probe.waitForFinished(120000));
        const QStringList out =
            QString::fromLocal8Bit(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
        const QString err = QString::fromLocal8Bit(probe.readAllStandardError());
        QVERIFY2(out.size() >= 2, qPrintable(out.join(QLatin1Char('|')) + err));
        QVERIFY2(out.at(1) == QLatin1String("OK"), qPrintable(out.join(QLatin1Char('|')) + err));
        QCOMPARE(probe.exitCode(), 0);
        const QString lockDir = out.at(0);
        QVERIFY2(!lockDir.startsWith(QLatin1String("/tmp/firebird")), qPrintable(lockDir));
        QCOMPARE(QFileInfo(lockDir).ownerId(), uid);
    }
};
QUORVEL_TEST(OrdinaryUserTest)
#include "tst_users.moc"
