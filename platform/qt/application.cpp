#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QThread>

#include "platform/qt/qt_native.h"

namespace tolmo {
namespace {

// Screen readers see the main window as a window, not as a bare container, and the picture
// control as a picture.
QAccessibleInterface* AccessibleControl(const QString&, QObject* object) {
    if (auto* form = qobject_cast<TQtForm*>(object)) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    if (auto* image = qobject_cast<TQtImage*>(object)) {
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

std::unique_ptr<TApplicationNative> NewApplicationNative(const char* programPath) {
    return std::make_unique<TQtApplication>(programPath);
}

TQtApplication::TQtApplication(const char* programPath)
    : programPath_(programPath), argv_{programPath_.data(), nullptr} {
    qt_ = std::make_unique<QApplication>(argc_, argv_.data());
    QAccessible::installFactory(AccessibleControl);
}

TQtApplication::~TQtApplication() = default;

std::string TQtApplication::ProgramFile() const {
    return QCoreApplication::applicationFilePath().toStdString();
}

void TQtApplication::Initialize(const std::string& title) {
    QApplication::setApplicationName(QString::fromStdString(title));
    // The launcher entry the windows belong to, and the icon they show in taskbars.
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLMO_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
}

std::unique_ptr<TFormNative> TQtApplication::NewForm(TForm& form) {
    return std::make_unique<TQtForm>(form);
}

std::unique_ptr<TButtonNative> TQtApplication::NewButton(TButton& button, TForm& owner) {
    return std::make_unique<TQtButton>(button, QtWidgetOf(owner));
}

std::unique_ptr<TImageNative> TQtApplication::NewImage(TForm& owner) {
    return std::make_unique<TQtImage>(&QtWidgetOf(owner));
}

int TQtApplication::RunLoop() { return QApplication::exec(); }

void TQtApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TQtApplication::Pause(unsigned milliseconds) { QThread::msleep(milliseconds); }

void TQtApplication::ShowErrorBox(const std::string& title, const std::string& text, TForm* owner) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok,
                    owner != nullptr ? &QtWidgetOf(*owner) : nullptr);
    box.exec();
}

std::string TQtApplication::LowerCase(std::string_view text) const {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toLower()
        .toStdString();
}

TQtForm& QtWidgetOf(TForm& form) { return static_cast<TQtForm&>(form.Native()); }
TQtButton& QtWidgetOf(TButton& button) { return static_cast<TQtButton&>(button.Native()); }
TQtImage& QtWidgetOf(TImage& image) { return static_cast<TQtImage&>(image.Native()); }

}  // namespace tolmo
