// Starts QUORVEL 4: the main window, the data module and the hidden database
// creation window, then the event loop.
#include "admin/Unit3.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "toolkit/errors.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char **argv)
{
    // Without TZ, glibc reads the zone file again for every local-time
    // conversion; naming the same file once keeps date-heavy work fast.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QUORVEL 4"));
    fb::prepareEnvironment();
    int result = 1;
    try {
        TMain_Screen2 mainScreen;
        Main_Screen2 = &mainScreen;
        TDataModule2 dataModule;
        DataModule2 = &dataModule;
        TCreate_Tables createTables(&mainScreen);
        Create_Tables = &createTables;
        mainScreen.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, mainScreen.size(),
                                                   app.primaryScreen()->availableGeometry()));
        mainScreen.show();
        result = app.exec();
        // The data module closes (and commits) the connection as it goes.
    } catch (const tk::Exception &e) {
        tk::prompts().showError(e.message());
    } catch (const std::exception &e) {
        tk::prompts().showError(QString::fromLocal8Bit(e.what()));
    }
    fb::shutdown();
    return result;
}
