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
#include "platform/primitives.h"

namespace tolmo {

class TQtApplication final : public TApplicationNative {
  public:
    explicit TQtApplication(const char* programPath);
    ~TQtApplication() override;

    std::string ProgramFile() const override;
    void Initialize(const std::string& title) override;
    std::unique_ptr<TFormNative> NewForm(TForm& form) override;
    std::unique_ptr<TButtonNative> NewButton(TButton& button, TForm& owner) override;
    std::unique_ptr<TImageNative> NewImage(TForm& owner) override;
    int RunLoop() override;
    void ProcessMessages() override;
    void Pause(unsigned milliseconds) override;
    void ShowErrorBox(const std::string& title, const std::string& text, TForm* owner) override;
    std::string LowerCase(std::string_view text) const override;

  private:
    // Qt keeps argv for as long as it runs.
    std::string programPath_;
    int argc_ = 1;
    std::vector<char*> argv_;
    std::unique_ptr<QApplication> qt_;
};

// A form's window. The keys of its controls pass through it first, so that the form sees
// them before the controls' own handling does, which differs from one desktop theme to
// another.
class TQtForm final : public QWidget, public TFormNative {
    Q_OBJECT

  public:
    explicit TQtForm(TForm& form);

    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) override;
    void SetFont(const std::string& name, int points) override;
    void Show() override { show(); }
    bool Visible() const override { return isVisible(); }
    void Close() override { close(); }

    // The form sees the keys of `control` first.
    void WatchKeys(QWidget* control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ShowFocusCue();

    TForm& form_;
};

class TQtButton final : public QPushButton, public TButtonNative {
    Q_OBJECT

  public:
    TQtButton(TButton& button, TQtForm& window);

    void SetCaption(const std::string& caption) override;
    void SetBounds(TBounds bounds) override;
    TBounds Bounds() const override;
    void SetFocus() override { setFocus(); }
    bool Focused() const override { return hasFocus(); }
    void SetDown(bool down) override { setDown(down); }
    bool Down() const override { return isDown(); }
};

// Keeps the last bitmap handed to it as it is, and paints it stretched over the control,
// every pixel repeated, never smoothed.
class TQtImage final : public QWidget, public TImageNative {
    Q_OBJECT

  public:
    explicit TQtImage(QWidget* parent);

    void SetBounds(TBounds bounds) override;
    TBounds Bounds() const override;
    void SetPicture(const TBitmap& bitmap) override;
    bool HasPicture() const override { return !frame_.isNull(); }
    // The last bitmap handed over; null before the first.
    const QImage& Picture() const { return frame_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage frame_;
};

// A control's bounds as its widget's geometry, and back.
void Place(QWidget& widget, TBounds bounds);
TBounds BoundsOf(const QWidget& widget);

// The widgets behind a form and its controls.
TQtForm& QtWidgetOf(TForm& form);
TQtButton& QtWidgetOf(TButton& button);
TQtImage& QtWidgetOf(TImage& image);

// A Qt key event's key and modifiers as the form sees them.
TKey KeyFromQt(int qtKey);
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers);

inline QRgb QtColour(Colour colour) { return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

}  // namespace tolmo
