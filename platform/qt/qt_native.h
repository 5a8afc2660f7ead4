#pragma once

// The platform on Qt 6: the widgets behind the form, its button and its picture control.
// Only this folder and the tests of the Qt translation look in here.

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"

namespace tolmo {

class TApplicationNative {
  public:
    explicit TApplicationNative(const char* programPath);

  private:
    // Qt keeps argv for as long as it runs.
    std::string programPath_;
    int argc_ = 1;
    std::vector<char*> argv_;
    QApplication qt_;
};

// A form's window. The keys of its controls pass through it first, so that the form sees
// them before the controls' own handling does, which differs from one desktop theme to
// another.
class TFormNative final : public QWidget {
    Q_OBJECT

  public:
    explicit TFormNative(TForm& form);

    // The form sees the keys of `control` first.
    void WatchKeys(QWidget* control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ShowFocusCue();

    TForm& form_;
};

class TButtonNative final : public QPushButton {
    Q_OBJECT

  public:
    TButtonNative(TButton& button, TFormNative& window);
};

// Keeps the last bitmap handed to it as it is, and paints it stretched over the control,
// every pixel repeated, never smoothed.
class TImageNative final : public QWidget {
    Q_OBJECT

  public:
    explicit TImageNative(QWidget* parent);

    void SetPicture(const TBitmap& bitmap);
    // The last bitmap handed over; null before the first.
    const QImage& Picture() const { return frame_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage frame_;
};

// A control's bounds as its widget's geometry.
void Place(QWidget& widget, TBounds bounds);

// A Qt key event's key and modifiers as the form sees them.
TKey KeyFromQt(int qtKey);
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers);

inline QRgb QtColour(Colour colour) { return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

}  // namespace tolmo
