#pragma once

#include <QApplication>
#include <QWidget>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace tolmo {

// The application object: owns the Qt application and the forms, runs the event loop and
// shows the errors that reach a handler's boundary.
class TApplication {
  public:
    // argv[0] only: the program reads no command line.
    explicit TApplication(const char* programPath);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();
    // Qt already gives the main window its own taskbar entry; nothing more to do.
    void SetMainFormOnTaskBar(bool) {}

    // Creates a form; the first one created becomes the main form. The forms live as long
    // as the application object.
    template <class Form>
    void CreateForm(Form*& form) {
        form = new Form();
        forms_.emplace_back(form);
        if (mainForm_ == nullptr) mainForm_ = form;
    }

    // Shows the main form and dispatches events until it has been closed.
    int Run();

    // Dispatches every pending event and returns when none is left.
    void ProcessMessages();

    // The program file's name without its folder, cut at its first full stop, every letter
    // after the first in lower case.
    const QString& Title() const { return title_; }

    // Shows the error in a message box with an error icon and the application's title.
    void HandleException(const std::exception& error);
    // Runs a handler's body; an exception must not leave it, since Qt cannot carry one.
    template <class Body>
    void Guard(Body&& body) noexcept {
        try {
            body();
        } catch (const std::exception& error) {
            HandleException(error);
        } catch (...) {
            HandleException(std::runtime_error("Unknown error"));
        }
    }

  private:
    std::string programPath_;
    int argc_ = 1;
    std::vector<char*> argv_;
    std::unique_ptr<QApplication> qt_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    QWidget* mainForm_ = nullptr;
    QString title_;
};

extern TApplication* Application;

QString TitleFromProgramPath(const QString& programPath);

// The text a message box shows: a full stop is added to a message whose last character
// sorts after the full stop.
QString WithClosingFullStop(const QString& message);

// Suspends the thread.
void Sleep(unsigned milliseconds);

}  // namespace tolmo
