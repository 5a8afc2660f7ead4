// The form and its controls, once for every platform, on the native primitives.

#include "platform/application.h"
#include "platform/primitives.h"

namespace tolmo {

TForm::TForm() : native_(Application->Native().NewForm(*this)) {}
TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) { native_->SetCaption(caption); }
void TForm::SetClientSize(int width, int height) { native_->SetClientSize(width, height); }
void TForm::SetFont(const std::string& name, int points) { native_->SetFont(name, points); }
void TForm::Show() { native_->Show(); }
bool TForm::Visible() const { return native_->Visible(); }
void TForm::Close() { native_->Close(); }

bool TForm::KeyDown(TKey, TShiftState, bool) { return false; }
bool TForm::KeyUp(TKey, TShiftState, bool) { return false; }
bool TForm::CloseQuery() { return true; }

bool TForm::OfferKey(const TKeyStroke& stroke, bool forControl) {
    if (forControl && !KeyPreview) return false;
    bool taken = false;
    Application->Guard([&] {
        taken = stroke.WentDown ? KeyDown(stroke.Key, stroke.Shift, stroke.Repeat)
                                : KeyUp(stroke.Key, stroke.Shift, stroke.Repeat);
    });
    return taken;
}

bool TForm::CloseAllowed() {
    bool allowed = true;
    Application->Guard([&] { allowed = CloseQuery(); });
    return allowed;
}

TButton::TButton(TForm& owner) : native_(Application->Native().NewButton(*this, owner)) {}
TButton::~TButton() = default;

void TButton::SetCaption(const std::string& caption) { native_->SetCaption(caption); }
void TButton::SetBounds(TBounds bounds) { native_->SetBounds(bounds); }
TBounds TButton::Bounds() const { return native_->Bounds(); }
void TButton::SetFocus() { native_->SetFocus(); }
bool TButton::Focused() const { return native_->Focused(); }
void TButton::SetDown(bool down) { native_->SetDown(down); }
bool TButton::Down() const { return native_->Down(); }

void TButton::Click() {
    if (OnClick) Application->Guard([this] { OnClick(this); });
}

TImage::TImage(TForm& owner) : native_(Application->Native().NewImage(owner)) {}
TImage::~TImage() = default;

void TImage::SetBounds(TBounds bounds) { native_->SetBounds(bounds); }
TBounds TImage::Bounds() const { return native_->Bounds(); }
void TImage::SetPicture(const TBitmap& bitmap) { native_->SetPicture(bitmap); }
bool TImage::HasPicture() const { return native_->HasPicture(); }

}  // namespace tolmo
