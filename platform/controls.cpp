// What every platform's controls do alike; the rest is in the platform's folder.

#include "platform/application.h"

namespace tolmo {

bool TForm::KeyDown(TKey, TShiftState, bool) { return false; }
bool TForm::KeyUp(TKey, TShiftState, bool) { return false; }
bool TForm::CloseQuery() { return true; }

void TButton::Click() {
    if (OnClick) Application->Guard([this] { OnClick(this); });
}

}  // namespace tolmo
