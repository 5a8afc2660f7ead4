#include "platform/application.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

namespace tolmo {

TApplication* Application = nullptr;

TApplication::TApplication(const char* programPath) : programPath_(programPath) {
    argv_ = {programPath_.data(), nullptr};
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();  // before the Qt application they belong to
    qt_.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    if (!qt_) qt_ = std::make_unique<QApplication>(argc_, argv_.data());
    title_ = TitleFromProgramPath(QCoreApplication::applicationFilePath());
    if (title_.isEmpty()) title_ = TitleFromProgramPath(QString::fromStdString(programPath_));
    QApplication::setApplicationName(title_);
}

int TApplication::Run() {
    if (mainForm_ == nullptr) return 0;
    mainForm_->show();
    return QApplication::exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleException(const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, title_,
                    WithClosingFullStop(QString::fromUtf8(error.what())), QMessageBox::Ok,
                    mainForm_);
    box.exec();
}

QString TitleFromProgramPath(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    name = name.left(name.indexOf(QLatin1Char('.')));  // the whole name when there is none
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString WithClosingFullStop(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void Sleep(unsigned milliseconds) { QThread::msleep(milliseconds); }

}  // namespace tolmo
