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
    if (auto* form = qobject_cast<TFormNative*>(object)) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    if (auto* image = qobject_cast<TImageNative*>(object)) {
        return new QAccessibleWidget(image, QAccessible::Graphic);
    }
    return nullptr;
}

// The program's own icon, at every size its tool drew it at (icons/).
QIcon ProgramIcon() {
    QIcon icon;
    for (const QString& size : QDir(QStringLiteral(":/icons")).entryList(QDir::Dirs)) {
        const QString file = QStringLiteral(":/icons/%1/apps/" TOLMO_APP_ID ".png").arg(size);
        // A size folder without this program's image is skipped; if no folder has one, the icon
        // stays empty.
        if (QFile::exists(file)) icon.addFile(file);
    }
    return icon;
}

}  // namespace

TApplicationNative::TApplicationNative(const char* programPath)
    : programPath_(programPath), argv_{programPath_.data(), nullptr}, qt_(argc_, argv_.data()) {
    QAccessible::installFactory(AccessibleControl);
}

TApplication::TApplication(const char* programPath)
    : programPath_(programPath), native_(std::make_unique<TApplicationNative>(programPath)) {}
TApplication::~TApplication() = default;

std::string TApplication::ProgramFile() const {
    return QCoreApplication::applicationFilePath().toStdString();
}

void TApplication::InitializeNative() {
    QApplication::setApplicationName(QString::fromStdString(title_));
    // The launcher entry the windows belong to, and the icon they show in taskbars.
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLMO_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
}

int TApplication::RunLoop() { return QApplication::exec(); }

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::ShowErrorBox(const std::string& text, TForm* owner) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
                    QString::fromStdString(text), QMessageBox::Ok,
                    owner != nullptr ? &owner->Native() : nullptr);
    box.exec();
}

void Sleep(unsigned milliseconds) { QThread::msleep(milliseconds); }

std::string LowerCase(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toLower()
        .toStdString();
}

}  // namespace tolmo
