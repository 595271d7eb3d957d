/*
 * Routes every prompt through one replaceable Prompts object: prompts() returns the one installed
 * with setPrompts, or else a single QtPrompts that shows real Qt dialogs over the active window.
 * ScriptedPrompts installs itself when constructed and puts back whatever was current when
 * destroyed, so nested instances unwind in reverse order; it records each call in shown and
 * answers from its queues. guarded runs a handler and turns a thrown Exception or std::exception
 * into a showError call on whichever prompts are current at that moment.
 */
#include "toolkit/prompts.h"

#include "toolkit/errors.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tk {
namespace {

// Returns a reference to a function-local static, so the installed pointer starts as nullptr and
// setPrompts can write through the same reference.
Prompts *&current()
{
    static Prompts *p = nullptr;
    return p;
}

// Built on first use and never replaced; it answers whenever no Prompts is installed.
QtPrompts &qtPrompts()
{
    static QtPrompts p;
    return p;
}

// A modal dialog that is up takes precedence as parent, so the new box stacks over it; when
// neither exists the box gets no parent.
QWidget *activeWindow()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

} // namespace

Prompts &prompts()
{
    return current() ? *current() : qtPrompts();
}

void setPrompts(Prompts *p)
{
    current() = p;
}

Answer QtPrompts::ask(const QString &title, const QString &text, Buttons buttons)
{
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    // Ok alone is shown as information, any real choice as a question.
    const QMessageBox::Icon icon =
        buttons == Buttons::Ok ? QMessageBox::Information : QMessageBox::Question;
    QMessageBox box(icon, title, text, set, activeWindow());
    // Any result other than Ok, Yes or No, such as closing the box with Escape or the title bar,
    // comes back as Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

QString QtPrompts::openFile(const OpenFileRequest &request)
{
    // "*.*" means every file, as it does where the pattern comes from; here it
    // would hide names without a dot.
    const QString pattern = request.fileName == QLatin1String("*.*") ? QStringLiteral("*") : request.fileName;
    // The adjusted pattern is the dialog's filter, so "*.*" shows every name, dotless ones
    // included.
    QFileDialog dialog(activeWindow(), request.title, request.initialDir, pattern);
    // AnyFile lets a name that does not exist yet be typed as well as picked.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // defaultExt may arrive as a pattern: "*.GDB" becomes "GDB", while an empty extension or a
    // bare "*" sets no suffix at all.
    QString ext = request.defaultExt;
    if (ext.startsWith(QLatin1String("*.")))
        ext = ext.mid(2);
    if (!ext.isEmpty() && ext != QLatin1String("*"))
        dialog.setDefaultSuffix(ext);
    // Cancelling and an accepted dialog with nothing selected both give an empty string, the
    // interface's cancel value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtPrompts::chooseFolder(const QString &title, const QString &startDir)
{
    return QFileDialog::getExistingDirectory(activeWindow(), title, startDir);
}

void QtPrompts::showError(const QString &text)
{
    QMessageBox::critical(activeWindow(), QApplication::applicationName(), text);
}

// m_previous is read before this installs itself, so the destructor restores exactly what was
// current, including nullptr for the Qt implementation.
ScriptedPrompts::ScriptedPrompts() : m_previous(current())
{
    setPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    setPrompts(m_previous);
}

Answer ScriptedPrompts::ask(const QString &title, const QString &text, Buttons buttons)
{
    // onAsk sees the recorded entry before an answer is taken from the queue.
    Shown s{QStringLiteral("ask"), title, text, buttons, {}};
    shown.append(s);
    if (onAsk)
        onAsk(s);
    if (!answers.isEmpty())
        return answers.takeFirst();
    // With an empty queue, the Ok-style button sets answer Ok and the Yes-style sets answer Yes.
    return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
}

QString ScriptedPrompts::openFile(const OpenFileRequest &request)
{
    Shown s{QStringLiteral("openFile"), request.title, request.fileName, Buttons::Ok, request};
    shown.append(s);
    // An empty string queued in files also reads as cancel to the caller.
    return files.isEmpty() ? QString() : files.takeFirst();
}

QString ScriptedPrompts::chooseFolder(const QString &title, const QString &startDir)
{
    Shown s{QStringLiteral("chooseFolder"), title, startDir, Buttons::Ok, {}};
    shown.append(s);
    return folders.isEmpty() ? QString() : folders.takeFirst();
}

void ScriptedPrompts::showError(const QString &text)
{
    // Errors get no title and are recorded only; they take nothing from any queue.
    shown.append(Shown{QStringLiteral("error"), QString(), text, Buttons::Ok, {}});
}

QStringList ScriptedPrompts::errors() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("error"))
            out << s.text;
    return out;
}

QStringList ScriptedPrompts::titles() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("ask"))
            out << s.title;
    return out;
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("ask"))
            out << s.text;
    return out;
}

// Exception is caught before std::exception, so its own message is shown; any other thrown type
// passes through uncaught.
bool guarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const Exception &e) {
        prompts().showError(e.message());
    } catch (const std::exception &e) {
        prompts().showError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace tk
