#pragma once
// Every message box, file dialog and folder browser goes through this interface:
// the program installs the Qt one, tests a scripted one that answers from a queue.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tk {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct OpenFileRequest {
    QString title;
    QString defaultExt;  // e.g. "GDB"
    QString fileName;    // the pattern shown, e.g. "*.GDB"
    QString initialDir;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual Answer ask(const QString &title, const QString &text, Buttons buttons) = 0;
    // The chosen path; empty when cancelled.
    virtual QString openFile(const OpenFileRequest &request) = 0;
    // The chosen folder; empty when cancelled.
    virtual QString chooseFolder(const QString &title, const QString &startDir) = 0;
    virtual void showError(const QString &text) = 0;
};

Prompts &prompts();
// Installs p (not owned); nullptr restores the Qt implementation.
void setPrompts(Prompts *p);

class QtPrompts : public Prompts {
public:
    Answer ask(const QString &title, const QString &text, Buttons buttons) override;
    QString openFile(const OpenFileRequest &request) override;
    QString chooseFolder(const QString &title, const QString &startDir) override;
    void showError(const QString &text) override;
};

// Answers from queues and records what was asked. Installs itself while alive.
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString kind; // "ask", "openFile", "chooseFolder", "error"
        QString title;
        QString text;
        Buttons buttons = Buttons::Ok;
        OpenFileRequest request;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    QList<Answer> answers;     // for ask(); when empty, the first button (Ok/Yes) is taken
    QStringList files;         // for openFile(); empty text = cancel; when empty, cancel
    QStringList folders;       // for chooseFolder(); when empty, cancel
    QList<Shown> shown;
    // Runs inside ask() before answering, e.g. to look at the window's state.
    std::function<void(const Shown &)> onAsk;

    Answer ask(const QString &title, const QString &text, Buttons buttons) override;
    QString openFile(const OpenFileRequest &request) override;
    QString chooseFolder(const QString &title, const QString &startDir) override;
    void showError(const QString &text) override;

    QStringList errors() const;   // texts shown as errors
    QStringList titles() const;   // titles of every ask()
    QStringList texts() const;    // texts of every ask()

private:
    Prompts *m_previous;
};

// Runs a handler the way a control's event does: a failure is shown through the
// prompts and the rest of the handler is skipped. Returns false on failure.
bool guarded(const std::function<void()> &handler);

} // namespace tk
