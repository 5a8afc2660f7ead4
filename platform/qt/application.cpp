#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QThread>

#include "platform/qt/native.h"

namespace tolmo {
namespace {

// Screen readers see the main window as a window, not as a bare container, and the picture
// control as a picture.
QAccessibleInterface* AccessibleControl(const QString&, QObject* object) {
    if (auto* form = qobject_cast<TFormNative*>(object)) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    if (auto* image = qobject_cast<TImageNative*>(object)) {
        return new QAccessibleWidget(image, QAccessible::Graphic);
    }
    return nullptr;
}

// The program's own icon, drawn at build time, at every size it was drawn at.
QIcon ProgramIcon() {
    QIcon icon;
    for (const QString& size : QDir(QStringLiteral(":/icons")).entryList(QDir::Dirs)) {
        const QString file = QStringLiteral(":/icons/%1/apps/" TOLMO_APP_ID ".png").arg(size);
        if (QFile::exists(file)) icon.addFile(file);
    }
    return icon;
}

}  // namespace

TApplication::TApplication(const char* programPath)
    : programPath_(programPath), native_(std::make_unique<TApplicationNative>(programPath_)) {
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();  // before the Qt application they belong to
    native_.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    if (!native_->qt) {
        native_->qt = std::make_unique<QApplication>(native_->argc, native_->argv.data());
        QAccessible::installFactory(AccessibleControl);
    }
    title_ = TitleFromProgramPath(ProgramFile());
    QApplication::setApplicationName(QString::fromStdString(title_));
    // The launcher entry the windows belong to, and the icon they show in taskbars.
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLMO_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
}

std::string TApplication::ProgramFile() const {
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? programPath_ : path.toStdString();
}

int TApplication::Run() {
    if (mainForm_ == nullptr) return 0;
    mainForm_->Show();
    return QApplication::exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::ShowErrorBox(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
                    QString::fromStdString(text), QMessageBox::Ok,
                    mainForm_ != nullptr ? &mainForm_->Native() : nullptr);
    box.exec();
}

std::string LowerCase(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toLower()
        .toStdString();
}

void Sleep(unsigned milliseconds) { QThread::msleep(milliseconds); }

}  // namespace tolmo
